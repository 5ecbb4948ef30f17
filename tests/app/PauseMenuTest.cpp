// The pause menu as the menu scene builds it, over the real game scene, on the manual
// clock: what it shows where, the level selector, the restart on closing, the sound
// switch, the frozen game behind it and the Escape key.
#include "app/PauseMenu.h"

#include <gtest/gtest.h>

#include "app/GameSettings.h"
#include "app/IntroAnimation.h"
#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/TempDir.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/input/Toggle.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/GameScene.h"
#include "scenes/MenuPopupsBuilder.h"
#include "services/SoundBank.h"
#include "services/SoundManager.h"

namespace SnapOpen::testing {
namespace {

// Step and Run both advance in this unit, so Run(0.4f) covers about 24 frames and Run(1.f) about
// 60.
constexpr float kFrame = 1.f / 60.f;

// Works on one engine with two registered scenes: the menu, loaded in SetUp, and the game, loaded
// only when a test calls Play. The raw pointers below stay null until SetUp has run; all but input
// are filled by the menu scene's builder callback.
class PauseMenuTest : public ::testing::Test {
 protected:
  // Declared before the engine, so it is destroyed after it: the Prefs service holds a path inside
  // this directory for as long as the engine lives.
  engine::testing::TempDir dir;
  engine::Engine engine;
  engine::InputRouter* input = nullptr;
  PauseMenu* pause = nullptr;
  PlayerManager* player = nullptr;
  PopupManager* popups = nullptr;

  void SetUp() override {
    // The flags are static and outlive a test. They are cleared here and again in TearDown, so
    // that a match or game flag set by one test cannot change the next.
    MasterManager::ResetFlags();
    // A fixed seed gives the same random numbers on each run.
    engine::Random::InitState(4);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::Prefs>(dir.path() / "prefs.json");
    input = &engine.AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
    auto hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
    GameSceneSettings settings{GameMode::Classic, 1, hats,
                               std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS))};
    // The settings are captured by value: the builder runs later, from Play, when SetUp's locals
    // are gone. Registering builds nothing, so GameManager::instance stays null in tests that
    // never call Play.
    engine.scenes().Register(1, "game", [settings](engine::Scene& s) { BuildGameScene(s, settings); });
    engine.scenes().Register(0, "menu", [this](engine::Scene& s) {
      player = &s.CreateNode("Player Manager").AddComponent<PlayerManager>();
      auto& sound = s.CreateNode("Sound Manager").AddComponent<SoundManager>();
      sound.mixer = SoundBank::CreateMixer();
      sound.audioClips = {{"uiClick", engine::AudioClip::Make("uiClick", std::vector<float>(400, .1f), 1000)}};
      auto& popups = s.CreateNode("Popup Manager").AddComponent<PopupManager>();
      // The local reference hides the member of the same name, hence the explicit this.
      this->popups = &popups;
      pause = &BuildPauseMenu(s, popups, GameSettings{});
    });
    engine.scenes().LoadSceneAsync(0, engine::LoadSceneMode::Additive);
    // The load is asynchronous and needs a frame to run the builder. Without this step the tests
    // would use a null pause.
    Step();
  }
  void TearDown() override { MasterManager::ResetFlags(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  void Run(float seconds) { engine.Advance(seconds, kFrame); }

  // A single-player game (or a match) at `level` with the mode's counter at `reached`.
  void Play(GameMode mode, int level, int reached, bool multiplayer = false) {
    // This counter, kept per mode, is the upper bound of the level selector.
    player->currentLevels.values[static_cast<std::size_t>(mode)] = reached;
    MasterManager::inGame = true;
    MasterManager::isMultiplayer = multiplayer;
    // The scene is loaded once per test. A second Play, as in the selector test's second case,
    // finds the instance and only starts a new game in it.
    if (!GameManager::instance) engine.scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    // The frames let an asynchronous load finish, since the next line already goes through the
    // instance.
    Step(2);
    // Set before InitializeGame, which gets the mode but no level number.
    GameManager::instance->currentLevel = level;
    GameManager::instance->InitializeGame(mode, multiplayer, true);
    Step();
  }
  // Finds the node by name, asks the router where it lies on screen, and presses and releases
  // there in separate frames. An unknown name or a node without a screen point gives false with
  // nothing injected, which is why callers wrap it in ASSERT_TRUE.
  bool Click(const std::string& name) {
    engine::Node* node = engine.scenes().FindNode(name);
    auto point = node ? input->ScreenPointOf(engine, *node) : std::nullopt;
    if (!point) return false;
    input->InjectPointerDown(*point);
    Step();
    input->InjectPointerUp(*point);
    Step();
    return true;
  }
  // True only when both parts are active. Its negation would hold with just one of them hidden, so
  // the tests for a missing selector check each part on its own.
  bool SelectorShown() const { return pause->levelSelect->activeSelf() && pause->menuButton->node().activeSelf(); }
  std::string Shown() const { return pause->levelSelectText->text; }
};

TEST_F(PauseMenuTest, InTheMenuItHasNoSelectorAndClosingStartsNothing) {
  pause->Open();
  Run(0.4f);
  EXPECT_TRUE(pause->isOpen());
  EXPECT_FALSE(pause->levelSelect->activeSelf());
  EXPECT_FALSE(pause->menuButton->node().activeSelf());
  // With no game behind it the menu leaves the time scale alone; the frozen game is checked in its
  // own test.
  EXPECT_EQ(engine.time().timeScale, 1.f);
  ASSERT_TRUE(Click("Resume Button"));
  // A whole second gives a wrongly started game time to load and show up in the checks below.
  Run(1.f);
  EXPECT_FALSE(pause->isOpen());
  EXPECT_EQ(GameManager::instance, nullptr);
  EXPECT_FALSE(MasterManager::inGame);
}

TEST_F(PauseMenuTest, TheSelectorIsBoundByTheLevelsReachedAndClosingRestartsThere) {
  struct Case {
    int level, reached;
    std::vector<std::pair<bool, std::string>> presses;  // next?, the level then shown
  };
  // At level 7 with 9 reached, next shows 8, then 9, and a third press stays at 9. At level 1 back
  // stays at 1, and after one step up to 2 it comes back to 1 and stops there again.
  const Case cases[] = {
      {7, 9, {{true, "8"}, {true, "9"}, {true, "9"}}},
      {1, 4, {{false, "1"}, {true, "2"}, {false, "1"}, {false, "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Play(GameMode::Classic, c.level, c.reached);
    pause->Open();
    Run(0.4f);
    EXPECT_TRUE(SelectorShown());
    EXPECT_EQ(Shown(), std::to_string(c.level));
    for (const auto& [next, shown] : c.presses) {
      ASSERT_TRUE(Click(next ? "Next Level Button" : "Back Level Button"));
      EXPECT_EQ(Shown(), shown);
    }
    ASSERT_TRUE(Click("Resume Button"));
    // The level last shown is the one to restart at: 9 in the first case, 1 in the second. The
    // second also covers closing on the level the game was already at.
    const int expected = std::stoi(c.presses.back().second);
    EXPECT_EQ(GameManager::instance->currentLevel, expected);
    EXPECT_EQ(GameManager::instance->playerLock->currentLevel, expected);
    // The restarted lock waits for its player; closing the menu must not set the dial going.
    EXPECT_FALSE(GameManager::instance->playerLock->isPlaying);
    // Lets the panel finish closing before the next case opens it again.
    Run(0.5f);
  }
}

TEST_F(PauseMenuTest, InAMatchItHasNoSelectorAndNoWayBack) {
  Play(GameMode::Endless, 12, 12, true);
  pause->Open();
  Run(0.4f);
  EXPECT_FALSE(pause->levelSelect->activeSelf());
  EXPECT_FALSE(pause->menuButton->node().activeSelf());
  // Called directly because the menu button is hidden here and cannot be clicked. The menu staying
  // open shows that the call was refused.
  pause->BackToMenu();
  EXPECT_TRUE(pause->opened());
  EXPECT_EQ(engine.time().timeScale, 1.f);  // a match runs on for everyone
}

TEST_F(PauseMenuTest, TheGameStandsStillWhileItIsOpen) {
  Play(GameMode::Classic, 3, 3);
  Lock& lock = *GameManager::instance->playerLock;
  lock.StartGame();
  // The dial must be under way before the pause, or an unchanged angle would prove nothing.
  Run(0.2f);
  pause->Open();
  // The angle is sampled one frame after opening, once the pause has taken hold, so a last
  // movement in that frame does not count.
  Step();
  const float angle = lock.dialAngle;
  Run(3.f);  // far longer than a level's dial takes to run past its goal
  // Exact equality on purpose: even one frame of dial movement in the three seconds would fail it.
  EXPECT_EQ(lock.dialAngle, angle);
  EXPECT_TRUE(lock.isPlaying);
  EXPECT_NEAR(pause->pauseParent->localEulerAngles.z, 0.f, 1e-3f);  // the swing runs on real time
  pause->Close();
  // Read without a frame in between, so Close itself must restore the time scale.
  EXPECT_EQ(engine.time().timeScale, 1.f);
}

TEST_F(PauseMenuTest, TheSoundSwitchShowsAndStoresTheSoundState) {
  pause->Open();
  EXPECT_TRUE(pause->soundToggle->isOn());  // nothing stored: the sound is on
  ASSERT_TRUE(Click("Sound Toggle"));
  EXPECT_FALSE(pause->soundToggle->isOn());
  auto& prefs = engine.Service<engine::Prefs>();
  // The one switch governs music and effects, so a single click has to store 0 under both keys.
  EXPECT_EQ(prefs.GetInt("musicOn"), 0);
  EXPECT_EQ(prefs.GetInt("sfxOn"), 0);
  pause->Close();
  Run(0.5f);

  // Switched on behind its back, the switch shows on when the menu opens again.
  SoundManager::instance->ToggleAll(true);
  pause->Open();
  EXPECT_TRUE(pause->soundToggle->isOn());
  pause->Close();
  SoundManager::instance->ToggleAll(false);
  // Opened once more with the sound off, since a switch that came up on every time would pass the
  // check above.
  pause->Open();
  EXPECT_FALSE(pause->soundToggle->isOn());
}

TEST_F(PauseMenuTest, EscapeOpensAndClosesItExceptInAMatch) {
  input->InjectKey("Escape");
  Step();
  EXPECT_TRUE(pause->opened());
  input->InjectKey("Escape");
  Step();
  EXPECT_FALSE(pause->opened());
  // Lets the closing finish, so that only the match flag can be what stops the next key.
  Run(0.5f);

  // The flag alone is enough for this check; no game scene is loaded.
  MasterManager::isMultiplayer = true;
  input->InjectKey("Escape");
  Step();
  EXPECT_FALSE(pause->opened());
}

TEST_F(PauseMenuTest, EscapeDoesNothingWhileTheIntroRuns) {
  engine::Node& intro = engine.scenes().GetSceneAt(0).CreateNode("Intro");
  popups->intro = &intro.AddComponent<IntroAnimation>();
  input->InjectKey("Escape");
  Step();
  EXPECT_FALSE(pause->opened()) << "a pause menu opened under the intro";
  // The step gives the destruction a frame to take effect. The same key then opens the menu, which
  // shows that the intro was what held it back.
  intro.Destroy();
  Step();
  input->InjectKey("Escape");
  Step();
  EXPECT_TRUE(pause->opened());
}

// The daily calendar, say, is up: Escape opens no second panel over it.
TEST_F(PauseMenuTest, EscapeOpensNothingOverAnotherPanel) {
  // The button component serves only as a holder for the modal panel list; nothing presses it.
  auto& panel = engine.scenes().CreateScene("panel").CreateNode("Calendar").AddComponent<engine::OnPressButton>();
  engine.modalPanels().Hold(panel);
  input->InjectKey("Escape");
  Step();
  EXPECT_FALSE(pause->opened());
  engine.modalPanels().Release(panel);
  input->InjectKey("Escape");
  Step();
  EXPECT_TRUE(pause->opened());
}

}  // namespace
}  // namespace SnapOpen::testing

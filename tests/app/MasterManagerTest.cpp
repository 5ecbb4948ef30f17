// Start-up and scene changes with the real scenes, a profile with no backend (offline)
// and the manual clock.
#include "app/MasterManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/MenuManager.h"
#include "app/IntroAnimation.h"
#include "app/PopupManager.h"
#include "app/TutorialMenu.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/Button.h"
#include "platform/input/Click.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "platform/core/TempDir.h"
#include "player/PlayerManager.h"
#include "player/PlayerPrefsMethods.h"
#include "scenes/GameScene.h"
#include "scenes/IntroBuilder.h"
#include "scenes/MenuBuilder.h"
#include "scenes/TutorialBuilder.h"

namespace SnapOpen::testing {
namespace {

// The step given to Engine::Advance, which the tests also use as the length of one frame.
constexpr float kFrame = 1.f / 60.f;

// Runs the application on a clock that the tests move: Launch builds an engine with both scenes
// registered, and time passes only through Advance. A test may call Launch again to play a later
// start of the same installation, since dir and the prefs.json in it last for the whole test.
class MasterManagerTest : public ::testing::Test {
 protected:
  engine::testing::TempDir dir;
  std::unique_ptr<engine::Engine> engine;
  // master and lobbyMenu are set when the menu scene is built, not when Launch registers it, so
  // tests run some frames before using them. The scene owns both, and another Launch replaces
  // them.
  MasterManager* master = nullptr;
  MultiplayerLobbyMenu* lobbyMenu = nullptr;
  engine::InputRouter* input = nullptr;
  int gamesStarted = 0;
  bool withIntro = false;  // the intro and the tutorial overlay in the menu scene

  // Starts the application: its scene with the master and player managers, and the
  // game scene registered for it to load.
  void Launch(std::function<void()> beforeStart = {}, bool withMenu = false) {
    // The old engine has to go before the new one is made, because assigning over it would
    // construct the second while the first is still alive. The flags and the status are static and
    // would otherwise carry over from the previous start.
    engine.reset();
    MasterManager::ResetFlags();
    PlayerManager::status = ConnectionStatus::Off;
    engine = std::make_unique<engine::Engine>();
    // A fixed seed, so that repeated launches draw the same random numbers.
    engine::Random::InitState(5);
    engine->AddService<engine::TweenManager>();
    engine->AddService<engine::Prefs>(dir.path() / "prefs.json");
    input = &engine->AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
    // Runs once Prefs exists and before any scene loads, so a test can store the settings that the
    // start will find.
    if (beforeStart) beforeStart();
    auto hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
    GameSceneSettings settings{GameMode::Classic, 1, hats,
                               std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS))};
    // Build index 1 is the game, and tests ask for that scene to see whether a game is loaded. The
    // settings are captured by value because the builder can run after Launch has returned.
    engine->scenes().Register(1, "game", [settings](engine::Scene& s) { BuildGameScene(s, settings); });
    // hats is captured by value because the components receive only its raw pointer. withIntro is
    // read through this when the scene is built, so it must be set before Launch.
    engine->scenes().Register(0, "menu", [this, hats, withMenu](engine::Scene& s) {
      if (withMenu) BuildMainMenu(s, hats.get());
      engine::Node& managers = s.CreateNode("Managers");
      master = &managers.AddComponent<MasterManager>();
      master->hatDatabase = hats.get();
      master->lockObject = &s.CreateNode("Menu Lock Object");
      engine::Node& lobby = s.CreateNode("Lobby");
      lobbyMenu = &lobby.AddComponent<MultiplayerLobbyMenu>();
      lobbyMenu->canvas = &lobby.AddComponent<engine::Canvas>();
      lobbyMenu->canvas->SetEnabled(false);
      auto& popups = s.CreateNode("Popup Manager").AddComponent<PopupManager>();
      popups.lobbyMenu = lobbyMenu;
      if (withIntro) {
        popups.intro = &BuildIntro(s);
        BuildTutorialMenu(s, SNAPOPEN_SOURCE_ASSETS);
      }
      managers.AddComponent<PlayerManager>().hats = hats.get();
    });
    // Additive loading lets the game join the menu scene instead of replacing it, so a running
    // game means two scenes.
    engine->scenes().LoadSceneAsync(0, engine::LoadSceneMode::Additive);
  }
  void Advance(float seconds) { engine->Advance(seconds, kFrame); }
  void Click(const std::string& name) { ClickNode(*engine, *input, name, [this] { Advance(kFrame); }); }
  // The engine goes first, while its prefs directory still exists. The statics outlive the fixture
  // and are put back for the next test.
  void TearDown() override {
    engine.reset();
    MasterManager::ResetFlags();
    PlayerManager::status = ConnectionStatus::Off;
  }
};

// Nothing is stored before the start, so this counts as a first run, here without an intro in the
// scene.
TEST_F(MasterManagerTest, WithoutABackendStartUpStillStartsAGameOffline) {
  Launch();
  Advance(3.f);
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Offline);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_TRUE(MasterManager::inGame);
  EXPECT_FALSE(MasterManager::changingScenes);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Classic);
  // The first run is over: the next start goes by "lastPlayed".
  EXPECT_FALSE(PlayerPrefsMethods::PrefsGet("showIntro", true).Get<bool>());
}

TEST_F(MasterManagerTest, LaterRunsStartTheLastPlayedModeAndClassicAfterAMatch) {
  struct Case {
    int lastPlayed;
    GameMode expected;
  } cases[] = {{static_cast<int>(GameMode::Memory), GameMode::Memory}, {-1, GameMode::Classic}};
  // Both cases use the same prefs file, so each start stores its own values first and does not
  // depend on what the last one left.
  for (const auto& c : cases) {
    Launch([&] {
      PlayerPrefsMethods::PrefSet("showIntro", false);
      PlayerPrefsMethods::PrefSet("lastPlayed", c.lastPlayed);
    });
    Advance(3.f);
    ASSERT_NE(GameManager::instance, nullptr) << c.lastPlayed;
    EXPECT_EQ(GameManager::instance->gameMode, c.expected) << c.lastPlayed;
  }
}

// An older or hand-edited save may hold any number: the run must still reach a lock
// the player can start, and the number is mended for the next run.
TEST_F(MasterManagerTest, ALastPlayedThatNamesNoModeStartsAPlayableClassicGameAndIsRewritten) {
  // −1 is left to the test above. These values lie on both sides of the valid modes, out to the
  // limits of int.
  for (int lastPlayed : {5, 7, INT_MAX, -2, INT_MIN}) {
    Launch([&] {
      PlayerPrefsMethods::PrefSet("showIntro", false);
      PlayerPrefsMethods::PrefSet("lastPlayed", lastPlayed);
    });
    Advance(3.f);
    ASSERT_NE(GameManager::instance, nullptr) << lastPlayed;
    EXPECT_EQ(GameManager::instance->gameMode, GameMode::Classic) << lastPlayed;
    EXPECT_FALSE(MasterManager::changingScenes) << lastPlayed;
    // The default −9 is neither a value tried here nor the expected 0, so a missing key fails the
    // check as well.
    EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastPlayed", -9).Get<int>(), 0) << lastPlayed;
    // A loaded scene is not enough: the lock has to start playing when it is pressed.
    Click("Lock Button");
    EXPECT_TRUE(GameManager::instance->playerLock->isPlaying) << lastPlayed;
  }
}

// Sequence is not playable yet (the menu says "SOON"): a run that last played it opens
// on the menu, whose cards start games.
TEST_F(MasterManagerTest, ARunThatStartsNoGameOpensOnTheMenu) {
  // Asks for the real menu, since the card clicked further down comes from BuildMainMenu.
  Launch(
      [] {
        PlayerPrefsMethods::PrefSet("showIntro", false);
        PlayerPrefsMethods::PrefSet("lastPlayed", static_cast<int>(GameMode::Sequence));
      },
      true);
  Advance(3.f);
  EXPECT_EQ(GameManager::instance, nullptr);
  EXPECT_FALSE(MasterManager::changingScenes);
  ASSERT_NE(MenuManager::instance, nullptr);
  EXPECT_TRUE(MenuManager::instance->mainMenuCanvas->enabled());
  // Full scale means that the menu's own lock is showing; it is shrunk to 0 while a game runs.
  EXPECT_FLOAT_EQ(master->lockObject->localScale.x, 1.f);
  Click("Memory Button");
  Advance(2.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Memory);
}

TEST_F(MasterManagerTest, AStartWithANumberThatNamesNoPlayableModeIsIgnored) {
  Launch([] { PlayerPrefsMethods::PrefSet("showIntro", false); });
  Advance(3.f);
  // The launch has already started a game, so the test returns to the menu before it tries the bad
  // numbers.
  master->BackToMenu(false);
  Advance(2.f);
  const int lastPlayed = PlayerPrefsMethods::PrefsGet("lastPlayed", 0).Get<int>();
  // The result is checked twice: at once, when no scene change may be under way, and 2 s later,
  // when lastPlayed must still have the value read above.
  for (int mode : {-1, 5, 42, static_cast<int>(GameMode::Sequence)}) master->StartGame(mode, false);
  EXPECT_FALSE(MasterManager::changingScenes);
  Advance(2.f);
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastPlayed", 0).Get<int>(), lastPlayed)
      << "Sequence never becomes lastPlayed";
  // The refused starts must not block a good one that follows.
  master->StartGame(static_cast<int>(GameMode::Shifty), false);
  Advance(2.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Shifty);
}

TEST_F(MasterManagerTest, TwoStartsInOneFrameStartOneGame) {
  Launch([] { PlayerPrefsMethods::PrefSet("showIntro", false); });
  Advance(3.f);
  ASSERT_TRUE(MasterManager::inGame);
  master->BackToMenu(false);
  Advance(2.f);
  ASSERT_EQ(engine->scenes().GetSceneByBuildIndex(1), nullptr);
  // No Advance separates the two calls, so both fall in the same frame. The first one wins, in the
  // scene and in lastPlayed, and a scene count of 2 rules out a second game beside the menu.
  master->StartGame(static_cast<int>(GameMode::Shifty), false);
  master->StartGame(static_cast<int>(GameMode::Endless), false);
  Advance(2.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Shifty);
  EXPECT_EQ(engine->scenes().sceneCount(), 2u);
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastPlayed", 0).Get<int>(), static_cast<int>(GameMode::Shifty));
}

TEST_F(MasterManagerTest, BackToMenuWaitsForTheInventoryAndAPurchase) {
  Launch([] { PlayerPrefsMethods::PrefSet("showIntro", false); });
  Advance(3.f);
  // Each flag is raised alone and lowered again before the next, which shows that either one by
  // itself keeps the game scene loaded. BackToMenu is then called again with both down.
  for (bool* busy : {&MasterManager::inInventory, &MasterManager::isBuyingNewHat}) {
    *busy = true;
    master->BackToMenu(false);
    Advance(2.f);
    EXPECT_NE(engine->scenes().GetSceneByBuildIndex(1), nullptr);
    *busy = false;
  }
  master->BackToMenu(false);
  Advance(2.f);
  EXPECT_EQ(engine->scenes().GetSceneByBuildIndex(1), nullptr);
  EXPECT_FALSE(MasterManager::inGame);
}

TEST_F(MasterManagerTest, EveryModeCardOfTheMenuStartsItsMode) {
  Launch([] { PlayerPrefsMethods::PrefSet("showIntro", false); }, true);
  Advance(3.f);
  for (GameMode mode : {GameMode::Shifty, GameMode::Memory, GameMode::Endless, GameMode::Classic}) {
    const std::string name(GameModeName(mode));
    // Every pass begins inside a game, the first in the one that the launch started, so going back
    // to the menu comes first.
    master->BackToMenu(false);
    Advance(2.f);
    ASSERT_FALSE(MasterManager::inGame) << name;
    // A card's node is named after its mode, for instance "Shifty Button".
    Click(name + " Button");
    Advance(2.f);
    ASSERT_NE(GameManager::instance, nullptr) << name;
    EXPECT_EQ(GameManager::instance->gameMode, mode);
  }
  // Sequence is on the menu but starts nothing.
  master->BackToMenu(false);
  Advance(2.f);
  Click("Sequence Button");
  Advance(2.f);
  EXPECT_FALSE(MasterManager::inGame);
}

TEST_F(MasterManagerTest, TheMenuLockPopsAwayForAGameAndBackAfterItAndPlayAgainOpensTheLobby) {
  Launch([] { PlayerPrefsMethods::PrefSet("showIntro", false); });
  Advance(3.f);
  ASSERT_TRUE(MasterManager::inGame);
  EXPECT_FLOAT_EQ(master->lockObject->localScale.x, 0.f);
  EXPECT_EQ(engine::Engine::current().targetFrameRate, MasterManager::kTargetFrameRate);

  // true asks for the lobby after the return. It is still shut at .9 s and open at 2.2 s, with the
  // menu lock back at full scale.
  master->BackToMenu(true);
  Advance(.9f);
  EXPECT_FALSE(lobbyMenu->isOpen());
  Advance(1.3f);
  ASSERT_FALSE(MasterManager::inGame);
  EXPECT_FLOAT_EQ(master->lockObject->localScale.x, 1.f);
  // Offline the player is "offline": a name, so the lobby itself opens.
  EXPECT_TRUE(lobbyMenu->isOpen());
}

// The first launch's intro, with the intro and the overlay in the scene.
class IntroTest : public MasterManagerTest {
 protected:
  // Not to be used once the intro has finished and been removed. Tests then look at
  // PopupManager::instance->intro, which becomes null.
  IntroAnimation* intro = nullptr;

  // Leaves showIntro unset, which makes this a first start. It steps single frames until the
  // status leaves Off, for at most 600 frames, so that the waits in the tests count from the login
  // to within a frame.
  void LaunchFirstTime(bool showTutorial, bool withMenu = false) {
    withIntro = true;
    Launch([showTutorial] { PlayerPrefsMethods::PrefSet("showTutorial", showTutorial); }, withMenu);
    // The title starts on the frame the login settles; times below count from there.
    for (int frame = 0; frame < 600 && PlayerManager::status == ConnectionStatus::Off; ++frame) Advance(kFrame);
    intro = PopupManager::instance->intro;
    ASSERT_NE(intro, nullptr);
  }
  // Costs one frame, about .017 s, which adds to the waits around it.
  void Press() {
    input->InjectKey("Space");
    Advance(kFrame);
  }
  std::string Prompt() const { return intro->tapToStartText->text; }
  Lock& TutorialLock() const { return *intro->tutorialLock; }
};

TEST_F(IntroTest, WithoutTheTapTutorialTheTitlePlaysAndClassicStartsWhenItsPauseEnds) {
  LaunchFirstTime(false);
  // The logo goes in 0.6 s, the letters come and go, and the pause after the logo ends at 2.8 s.
  Advance(2.4f);
  EXPECT_GT(intro->letterHolders[0]->GetChild(0).localScale.x, .9f);
  // Brings the time to 2.7 s, just short of the pause's end at 2.8 s. The next wait crosses it to
  // 2.9 s, so the two checks close in on that moment from both sides.
  Advance(.3f);
  EXPECT_FALSE(MasterManager::changingScenes);
  EXPECT_FALSE(TutorialLock().node().activeSelf());
  Advance(.2f);
  EXPECT_TRUE(MasterManager::changingScenes);
  Advance(2.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Classic);
  EXPECT_EQ(PopupManager::instance->intro, nullptr);  // done and gone
  // The default is the opposite of the expected value, so a key that was never written fails here
  // too.
  EXPECT_FALSE(PlayerPrefsMethods::PrefsGet("showIntro", true).Get<bool>());
}

TEST_F(IntroTest, TheTitleLettersShowAndAreGoneBeforeTheTutorialLockRisesOverThem) {
  LaunchFirstTime(true);
  float largest = 0.f;
  // 180 frames are 3 s, which takes in the whole slide of the lock from 1.1 s to 2.6 s.
  for (int frame = 0; frame < 180; ++frame) {
    Advance(kFrame);
    // An inactive lock counts as being at its start height, so letters are free to show until it
    // appears and climbs.
    const float lockY = TutorialLock().node().activeSelf() ? TutorialLock().node().localPosition.y : IntroAnimation::kLockStartY;
    for (engine::Node* holder : intro->letterHolders)
      for (std::size_t i = 0; i < holder->childCount(); ++i) {
        const float scale = holder->GetChild(i).localScale.x;
        largest = std::max(largest, scale);
        // Half way up, the lock reaches the title.
        if (lockY > (IntroAnimation::kLockStartY + IntroAnimation::kLockRestY) / 2.f)
          ASSERT_FLOAT_EQ(scale, 0.f) << "a letter still shows under the rising lock, frame " << frame;
      }
  }
  // Without this check, letters that never appeared at all would pass the test above.
  EXPECT_GT(largest, .9f) << "the letters never showed";
}

TEST_F(IntroTest, AHitEndsTheTutorialWithGreatJobAndPassesItBeforeTheFirstGame) {
  LaunchFirstTime(true);
  // The lock slides in from 1.1 s, for 1.5 s.
  Advance(2.7f);
  ASSERT_TRUE(TutorialLock().node().activeSelf());
  EXPECT_NEAR(TutorialLock().node().localPosition.y, IntroAnimation::kLockRestY, 1.f);
  EXPECT_EQ(Prompt(), "TAP TO START");
  Press();
  ASSERT_TRUE(TutorialLock().isPlaying);
  // The finger presses inside the tap window, and so does the player.
  Advance(1.75f);
  EXPECT_NEAR(intro->tutorialFinger->localScale.x, .65f, .01f);
  // With the 1.75 s before it, this puts the press about 1.84 s into the attempt, inside the tap
  // window.
  Advance(.09f);
  Press();
  EXPECT_FALSE(TutorialLock().isPlaying);
  EXPECT_EQ(Prompt(), "Great Job!");
  // The tutorial is marked as done in the running player and also in the prefs, which a later
  // launch starts from.
  EXPECT_FALSE(PlayerManager::instance->showTutorial);
  EXPECT_FALSE(PlayerPrefsMethods::PrefsGet("showTutorial", true).Get<bool>());
  // The praise gets time on screen: the scene change is not under way yet, but must be 2.7 s
  // later.
  EXPECT_FALSE(MasterManager::changingScenes);
  Advance(2.7f);
  EXPECT_TRUE(MasterManager::changingScenes);
  Advance(2.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Classic);
}

TEST_F(IntroTest, AMissAsksForARetryThatStartsTheSameGoalAndTouchesInAnAttemptOnlyReachTheLock) {
  LaunchFirstTime(true);
  Advance(2.7f);
  Press();
  // Half a second is far short of the 1.84 s that a hit takes, so the press that follows is a
  // miss.
  Advance(.5f);
  Press();  // far from the goal
  EXPECT_FALSE(TutorialLock().isPlaying);
  EXPECT_EQ(Prompt(), "TAP TO RETRY");
  Press();
  ASSERT_TRUE(TutorialLock().isPlaying);
  // The goal stays at 270 on a retry, so the timing of a hit does not change and 1.84 s works
  // again below.
  EXPECT_FLOAT_EQ(TutorialLock().goalAngle, 270.f);
  // Letting the dial run past the goal is a miss too; the next touch is a fresh attempt.
  Advance(3.f);
  EXPECT_FALSE(TutorialLock().isPlaying);
  EXPECT_EQ(Prompt(), "TAP TO RETRY");
  // Neither kind of miss counts as finishing the tutorial.
  EXPECT_TRUE(PlayerManager::instance->showTutorial);
  Press();
  Advance(1.84f);
  Press();
  EXPECT_EQ(Prompt(), "Great Job!");
  EXPECT_FALSE(MasterManager::changingScenes);
}

TEST_F(IntroTest, ALaterLaunchOnlyFadesTheIntroAway) {
  // Set by hand because this test does not go through LaunchFirstTime. Its times count from
  // Launch, not from the login.
  withIntro = true;
  Launch([] {
    PlayerPrefsMethods::PrefSet("showIntro", false);
    PlayerPrefsMethods::PrefSet("lastPlayed", static_cast<int>(GameMode::Memory));
  });
  Advance(.9f);
  intro = PopupManager::instance->intro;
  ASSERT_NE(intro, nullptr);
  // The intro is still opaque at .9 s, removed by 1.6 s, and the game is there by 2.6 s.
  EXPECT_FLOAT_EQ(intro->introCanvasGroup->alpha, 1.f);
  EXPECT_FALSE(TutorialLock().node().activeSelf());
  Advance(.7f);
  EXPECT_EQ(PopupManager::instance->intro, nullptr);
  Advance(1.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Memory);
}

TEST_F(IntroTest, TheMenuTourFollowsTheFirstGameOnceAndWaitsOnItsHighlightedControl) {
  LaunchFirstTime(false, true);
  // Long enough for the title's 2.8 s and the loading of the first game.
  Advance(5.f);
  ASSERT_TRUE(MasterManager::inGame);
  // Belongs to this launch's scene. After the second Launch the test fetches the instance afresh
  // instead of using this reference.
  TutorialMenu& tour = *TutorialMenu::instance;
  EXPECT_FALSE(tour.running());  // not over the game
  master->BackToMenu(false);
  Advance(3.5f);
  ASSERT_TRUE(tour.running());
  EXPECT_EQ(tour.currentType, TutorialType::Intro);
  Click("Tutorial Next Button");
  Advance(1.f);
  ASSERT_EQ(tour.screen->control, "Classic Button");
  Advance(2.f);  // the step waits for its control, however long
  EXPECT_EQ(tour.screen->control, "Classic Button");
  // A step that waits for its control hides the Next button, so here the tour is moved on through
  // the bubble.
  EXPECT_FALSE(tour.nextTutButton->node().activeSelf());
  Click("Tutorial Bubble");
  EXPECT_NE(tour.screen->control, "Classic Button");
  // Walks through the rest of the tour whatever its length. Each pass gives the next step .6 s,
  // then clicks Next or the bubble, depending on which the step offers. screen may be null, so it
  // is tested before use.
  while (tour.running()) {
    Advance(.6f);
    if (tour.screen && tour.screen->showNext)
      Click("Tutorial Next Button");
    else if (tour.screen)
      Click("Tutorial Bubble");
  }

  // The next start is a later launch: a game, and back on the menu no tour.
  Launch([] {}, true);
  // This start stores nothing of its own: it finds prefs.json as the first launch left it, while
  // the static flags have been reset.
  Advance(4.f);
  ASSERT_TRUE(MasterManager::inGame);
  master->BackToMenu(false);
  Advance(3.f);
  EXPECT_FALSE(TutorialMenu::instance->running());
}

}  // namespace
}  // namespace SnapOpen::testing

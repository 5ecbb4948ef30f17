// Start-up and scene changes with the real scenes, a profile with no backend (offline)
// and the manual clock.
#include "app/MasterManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/MenuManager.h"
#include "app/PopUpMenu.h"
#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/tween/TweenManager.h"
#include "platform/core/TempDir.h"
#include "player/PlayerManager.h"
#include "player/PlayerPrefsMethods.h"
#include "scenes/GameScene.h"
#include "scenes/MenuBuilder.h"

namespace SnapOpen::testing {
namespace {

constexpr float kFrame = 1.f / 60.f;

class MasterManagerTest : public ::testing::Test {
 protected:
  engine::testing::TempDir dir;
  std::unique_ptr<engine::Engine> engine;
  MasterManager* master = nullptr;
  PopUpMenu* lobbyMenu = nullptr;
  engine::InputRouter* input = nullptr;
  int gamesStarted = 0;

  // Starts the application: its scene with the master and player managers, and the
  // game scene registered for it to load.
  void Launch(std::function<void()> beforeStart = {}, bool withMenu = false) {
    engine.reset();
    MasterManager::ResetFlags();
    PlayerManager::status = ConnectionStatus::Off;
    engine = std::make_unique<engine::Engine>();
    engine::Random::InitState(5);
    engine->AddService<engine::TweenManager>();
    engine->AddService<engine::Prefs>(dir.path() / "prefs.json");
    input = &engine->AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
    if (beforeStart) beforeStart();
    auto hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
    GameSceneSettings settings{GameMode::Classic, 1, hats,
                               std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS))};
    engine->scenes().Register(1, "game", [settings](engine::Scene& s) { BuildGameScene(s, settings); });
    engine->scenes().Register(0, "menu", [this, hats, withMenu](engine::Scene& s) {
      if (withMenu) BuildMainMenu(s, hats.get());
      engine::Node& managers = s.CreateNode("Managers");
      master = &managers.AddComponent<MasterManager>();
      master->hatDatabase = hats.get();
      master->lockObject = &s.CreateNode("Menu Lock Object");
      engine::Node& lobby = s.CreateNode("Lobby");
      lobbyMenu = &lobby.AddComponent<PopUpMenu>();
      lobbyMenu->canvas = &lobby.AddComponent<engine::Canvas>();
      lobbyMenu->canvas->SetEnabled(false);
      s.CreateNode("Popup Manager").AddComponent<PopupManager>().lobbyMenu = lobbyMenu;
      managers.AddComponent<PlayerManager>().hats = hats.get();
    });
    engine->scenes().LoadSceneAsync(0, engine::LoadSceneMode::Additive);
  }
  void Advance(float seconds) { engine->Advance(seconds, kFrame); }
  void Click(const std::string& name) {
    engine::Node* node = engine->scenes().FindNode(name);
    ASSERT_NE(node, nullptr) << name;
    auto point = input->ScreenPointOf(*engine, *node);
    ASSERT_TRUE(point) << name;
    input->InjectPointerDown(*point);
    Advance(kFrame);
    input->InjectPointerUp(*point);
    Advance(kFrame);
  }
  void TearDown() override {
    engine.reset();
    MasterManager::ResetFlags();
    PlayerManager::status = ConnectionStatus::Off;
  }
};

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
  for (int lastPlayed : {5, 7, INT_MAX, -2, INT_MIN}) {
    Launch([&] {
      PlayerPrefsMethods::PrefSet("showIntro", false);
      PlayerPrefsMethods::PrefSet("lastPlayed", lastPlayed);
    });
    Advance(3.f);
    ASSERT_NE(GameManager::instance, nullptr) << lastPlayed;
    EXPECT_EQ(GameManager::instance->gameMode, GameMode::Classic) << lastPlayed;
    EXPECT_FALSE(MasterManager::changingScenes) << lastPlayed;
    EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastPlayed", -9).Get<int>(), 0) << lastPlayed;
    Click("Lock Button");
    EXPECT_TRUE(GameManager::instance->playerLock->isPlaying) << lastPlayed;
  }
}

// Sequence is not playable yet (the menu says "SOON"): a run that last played it opens
// on the menu, whose cards start games.
TEST_F(MasterManagerTest, ARunThatStartsNoGameOpensOnTheMenu) {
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
  EXPECT_FLOAT_EQ(master->lockObject->localScale.x, 1.f);
  Click("Memory Button");
  Advance(2.f);
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->gameMode, GameMode::Memory);
}

TEST_F(MasterManagerTest, AStartWithANumberThatNamesNoModeIsIgnored) {
  Launch([] { PlayerPrefsMethods::PrefSet("showIntro", false); });
  Advance(3.f);
  master->BackToMenu(false);
  Advance(2.f);
  for (int mode : {-1, 5, 42}) master->StartGame(mode, false);
  EXPECT_FALSE(MasterManager::changingScenes);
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
    master->BackToMenu(false);
    Advance(2.f);
    ASSERT_FALSE(MasterManager::inGame) << name;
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

  master->BackToMenu(true);
  Advance(.9f);
  EXPECT_FALSE(lobbyMenu->isOpen());
  Advance(1.3f);
  ASSERT_FALSE(MasterManager::inGame);
  EXPECT_FLOAT_EQ(master->lockObject->localScale.x, 1.f);
  // Offline the player is "offline": a name, so the lobby itself opens.
  EXPECT_TRUE(lobbyMenu->isOpen());
}

}  // namespace
}  // namespace SnapOpen::testing

// The whole game's start against a backend that is there, hung, down or back again:
// the real menu and game scenes, the real server in-process, the manual clock.
#include <gtest/gtest.h>

#include <fstream>

#include "app/ErrorPopup.h"
#include "app/IntroAnimation.h"
#include "app/MasterManager.h"
#include "app/OfflineBadge.h"
#include "app/PopupManager.h"
#include "app/WarpTextParent.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "platform/core/Random.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/text/Text.h"
#include "player/HeldServer.h"
#include "player/UnreportedGains.h"
#include "player/PlayerFixture.h"
#include "player/PlayerPrefsMethods.h"
#include "rewards/CalendarMenu.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace SnapOpen::testing {
namespace {

using Levels = std::vector<int>;

class StartUpTest : public PlayerFixture {
 protected:
  engine::InputRouter* input = nullptr;

  // One run of the game on the data folder, with its backend at `backendPort` (none:
  // --offline). Returns after the first frame.
  void Run(std::optional<std::uint16_t> backendPort) {
    engine.reset();
    MasterManager::ResetFlags();
    PlayerManager::status = ConnectionStatus::Off;
    std::filesystem::create_directories(dataDir);
    engine = std::make_unique<engine::Engine>();
    engine::Random::InitState(11);
    engine->AddService<engine::Prefs>(dataDir / "prefs.json");
    engine->AddService<engine::TweenManager>();
    input = &engine->AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
    if (backendPort) {
      engine::BackendSettings settings;
      settings.url = "http://127.0.0.1:" + std::to_string(*backendPort);
      settings.timeout = std::chrono::seconds(60);  // longer than any test: a held login stays held
      engine->AddService<engine::BackendClient>(settings);
    }
    hats = HatDatabase::Load(AssetsDir());
    GameSceneSettings game{GameMode::Classic, 1, hats, std::make_shared<const Theme>(Theme::Load(AssetsDir()))};
    engine->scenes().Register(kGameSceneIndex, "Game", [game](engine::Scene& s) { BuildGameScene(s, game); });
    engine->scenes().Register(kMenuSceneIndex, "Menu", [this](engine::Scene& s) {
      BuildMenuScene(s, MenuSceneSettings{{}, hats, std::nullopt, std::nullopt});
    });
    engine->scenes().LoadSceneAsync(kMenuSceneIndex, engine::LoadSceneMode::Additive);
    Step();
    player = PlayerManager::instance;
    ASSERT_NE(player, nullptr);
  }
  void Advance(float seconds) { engine->Advance(seconds, kFrame); }

  PopupManager& Popups() { return *PopupManager::instance; }
  bool Covered() const { return PopupManager::instance->transitionCanvas->enabled(); }
  std::string Caption() const { return PopupManager::instance->transitionText->m_TextComponents.at(0)->text; }
  void PressTheLock() {
    // The day's reward, due at every start until collected, stands over the game.
    if (CalendarMenu* calendar = Popups().calendarMenu; calendar && calendar->isOpen()) {
      calendar->Close();
      Advance(.4f);
    }
    engine::Node* lock = engine->scenes().FindNode("Lock Button");
    ASSERT_NE(lock, nullptr);
    auto point = input->ScreenPointOf(*engine, *lock);
    ASSERT_TRUE(point);
    input->InjectPointerDown(*point);
    Step();
    input->InjectPointerUp(*point);
    Step();
  }
  // The player is in a game that takes a touch, with nothing in front of it.
  void ExpectAPlayableGame(GameManager* expected = nullptr) {
    ASSERT_NE(GameManager::instance, nullptr);
    if (expected) {
      EXPECT_EQ(GameManager::instance, expected) << "the game was started again";
    }
    EXPECT_TRUE(MasterManager::inGame);
    EXPECT_FALSE(MasterManager::changingScenes);
    EXPECT_FALSE(Covered());
  }

  // An account with history: 20 stars, Classic level 4, saved on the server and locally.
  void PlayOnline() {
    Run(port);
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
    player->AddStars(20);
    Advance(3.f);
    player->UpdateHighScore(GameMode::Classic, 4);
    ASSERT_TRUE(StepUntil([&] { return Inventory().currencies.at("SR") == 20; }));
  }
};

// A backend that accepts and never answers: the cover says so for a few seconds, the
// game then plays offline, and the answer arriving late connects without undoing
// anything played meanwhile.
TEST_F(StartUpTest, AHungBackendHoldsTheCoverBrieflyThenTheGamePlaysOfflineAndALateAnswerConnects) {
  PlayOnline();
  HeldServer hung;
  Run(hung.port());
  Advance(.5f);
  EXPECT_TRUE(Covered());
  EXPECT_EQ(Caption(), MasterManager::kConnectingText);
  Advance(MasterManager::kConnectWaitSeconds - .6f);
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Off);
  EXPECT_EQ(GameManager::instance, nullptr);
  EXPECT_EQ(Caption(), MasterManager::kConnectingText);

  Advance(.2f);
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Offline);
  Advance(2.f);
  ExpectAPlayableGame();
  GameManager* game = GameManager::instance;
  EXPECT_EQ(game->currentLevel, 4);
  EXPECT_EQ(player->starText->text, "20");
  PressTheLock();
  EXPECT_TRUE(game->playerLock->isPlaying);

  // Played offline while the login waits: stars still flying in, a level won.
  player->AddStars(10);
  player->UpdateHighScore(GameMode::Classic, 6);
  hung.Release(port);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
  EXPECT_EQ(player->displayStars, 30);
  EXPECT_EQ(player->currentLevels.values[0], 6);
  Advance(3.f);
  EXPECT_EQ(player->starText->text, "30");
  ExpectAPlayableGame(game);
  EXPECT_TRUE(StepUntil([&] { return Inventory().currencies.at("SR") == 30; }));
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 0);
  EXPECT_EQ(UserData().at("currentLevels").value, R"({"values":[6,1,1,1,1]})");
  EXPECT_EQ(hung.connections(), 1) << "no second login while the first was still waiting";
}

// The hung login fails in the end (the server went down): play goes on untouched, and
// new logins are tried in the background, on the engine's clock, until one connects.
TEST_F(StartUpTest, OfflineItKeepsTryingInTheBackgroundUntilTheBackendIsBack) {
  PlayOnline();
  HeldServer backend;
  Run(backend.port());
  Advance(MasterManager::kConnectWaitSeconds + 2.f);
  ExpectAPlayableGame();
  GameManager* game = GameManager::instance;
  player->AddStars(6);
  Advance(3.f);

  backend.Refuse();
  ASSERT_TRUE(StepUntil([&] { return !player->loading(); }));
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Offline);
  EXPECT_EQ(player->displayStars, 26) << "a failed attempt leaves the balance in play";
  EXPECT_EQ(player->starText->text, "26");
  EXPECT_EQ(player->playerName, "offline");
  ExpectAPlayableGame(game);

  const int tried = backend.connections();
  Advance(MasterManager::kFirstRetrySeconds - .2f);
  EXPECT_EQ(backend.connections(), tried);
  Advance(.4f);
  ASSERT_TRUE(StepUntil([&] { return backend.connections() > tried && !player->loading(); }));
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Offline);

  backend.Release(port);
  Advance(2 * MasterManager::kFirstRetrySeconds);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
  EXPECT_EQ(player->displayStars, 26);
  EXPECT_NE(player->playerName, "offline");
  ExpectAPlayableGame(game);
  EXPECT_TRUE(StepUntil([&] { return Inventory().currencies.at("SR") == 26; }));
}

// The header's badge: there while the backend is out of reach, at start or later; a
// tap on it tries at once, without waiting for the next background attempt, and it is
// gone once a login succeeds.
TEST_F(StartUpTest, TheOfflineBadgeShowsWhileTheBackendIsOutOfReachAndATapOnItRetries) {
  PlayOnline();
  HeldServer backend;
  backend.Refuse();
  Run(backend.port());
  ASSERT_TRUE(StepUntil(
      [] { return PlayerManager::status == ConnectionStatus::Offline && !PlayerManager::instance->loading(); }));
  Advance(3.f);
  ExpectAPlayableGame();
  // The day's reward, due at every start until collected, stands over the game.
  if (CalendarMenu* calendar = Popups().calendarMenu; calendar && calendar->isOpen()) {
    calendar->Close();
    Advance(.4f);
  }
  engine::Node& badge = engine->scenes().FindNode("Offline Badge")->GetChild(0);
  const engine::Text& label = *badge.GetComponentInChildren<engine::Text>();
  EXPECT_TRUE(badge.activeInHierarchy());
  EXPECT_EQ(label.text, OfflineBadge::kOfflineText);
  EXPECT_NE(player->playerName, std::nullopt);
  // The header's other controls stay clear of it.
  for (const char* other : {"Star Counter", "Gem Counter", "Settings Button"}) {
    const auto point = input->ScreenPointOf(*engine, *engine->scenes().FindNode(other));
    ASSERT_TRUE(point) << other;
    EXPECT_FALSE(input->ScreenRectOf(*engine, badge)->Contains(*point)) << other;
  }

  // After a background attempt, refused too, the next one is a long wait away.
  const int tried = backend.connections();
  Advance(MasterManager::kFirstRetrySeconds);
  ASSERT_TRUE(StepUntil([&] { return backend.connections() > tried && !player->loading(); }));
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Offline);
  backend.Release(port);
  const auto point = input->ScreenPointOf(*engine, badge);
  ASSERT_TRUE(point);
  ASSERT_EQ(input->HandlersAt(*engine, {*point})[0], &badge) << "a press on the badge reaches it";
  const double tapped = engine->time().unscaledTime;
  input->InjectPointerDown(*point);
  Step();
  input->InjectPointerUp(*point);
  Step();
  EXPECT_TRUE(player->loading()) << "the tap tried at once";
  EXPECT_EQ(label.text, OfflineBadge::kConnectingText);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
  EXPECT_LT(engine->time().unscaledTime - tapped, 2 * MasterManager::kFirstRetrySeconds);
  Step();
  EXPECT_FALSE(badge.activeInHierarchy());

  // Lost in play: the first request that finds nobody brings the badge back, and the
  // background attempts take it away again once the backend is back.
  const std::uint16_t address = port;
  StopServer();
  player->UpdateHighScore(GameMode::Classic, 9);  // a save that cannot reach the backend
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Offline; }));
  Step();
  EXPECT_TRUE(badge.activeInHierarchy());
  StartServer(address);
  Advance(MasterManager::kFirstRetrySeconds + 1.f);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
  Step();
  EXPECT_FALSE(badge.activeInHierarchy());
}

TEST_F(StartUpTest, AReachableBackendConnectsWithoutWaitingOnTheCover) {
  Run(port);
  for (int frame = 0; frame < 10 && !player->loading(); ++frame) Step();
  ASSERT_TRUE(player->loading());
  // A frame only when an answer is in: the engine's clock then knows nothing of how
  // long the server took, and start-up must not have waited on it.
  while (PlayerManager::status == ConnectionStatus::Off) {
    ASSERT_TRUE(WaitForQueuedAnswer());
    Step();
  }
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Connected);
  EXPECT_LT(engine->time().unscaledTime, .5);
  // A first launch: the intro's title, then its tap tutorial waiting for a touch.
  Advance(3.f);
  ASSERT_NE(Popups().intro, nullptr);
  EXPECT_TRUE(Popups().intro->tutorialLock->node().activeSelf());
}

// A damaged save costs nothing: the last good copy stands in, and the player is told
// once.
TEST_F(StartUpTest, ADamagedSaveStartsFromItsLastGoodCopyAndSaysSoOnce) {
  Run(std::nullopt);
  Advance(3.f);
  player->AddStars(30);
  Advance(3.f);
  player->UpdateHighScore(GameMode::Classic, 5);
  engine.reset();
  std::ofstream(dataDir / "prefs.json") << "{\"currentLevels\": {\"type\": \"str";

  Run(std::nullopt);
  Advance(.5f);
  ASSERT_TRUE(Popups().errorPopup->current());
  EXPECT_EQ(*Popups().errorPopup->current(), FailureSentence(Failure::SaveRestored));
  Advance(2.5f);
  ExpectAPlayableGame();
  EXPECT_EQ(GameManager::instance->currentLevel, 5);
  EXPECT_EQ(player->starText->text, "30");

  Run(std::nullopt);
  Advance(.5f);
  EXPECT_FALSE(Popups().errorPopup->current());
  Advance(2.5f);
  ExpectAPlayableGame();
  EXPECT_EQ(GameManager::instance->currentLevel, 5);
}

}  // namespace
}  // namespace SnapOpen::testing

// The game scene as built for play: controller, screens and background, with a profile
// and the rewarded-video service beside it, on the manual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "lock/ProgressBar.h"
#include "lock/Theme.h"
#include "platform/ads/LocalRewardedVideo.h"
#include "platform/ads/RewardedVideoConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/Button.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/GameScene.h"
#include "services/AdManager.h"

namespace SnapOpen::testing {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;

class GameFlowTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("snapopen-flow-" + std::to_string(::getpid()));
  engine::Engine engine;
  GameManager* game = nullptr;
  InGameUI* ui = nullptr;
  PlayerManager* player = nullptr;

  void SetUp() override {
    fs::create_directories(dir);
    MasterManager::ResetFlags();
    engine::Random::InitState(31);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::Prefs>(dir / "prefs.json");
    engine.scenes().Register(0, "services", [](engine::Scene& scene) {
      engine::Node& managers = scene.CreateNode("Managers");
      managers.AddComponent<PlayerManager>();
      auto& video = managers.AddComponent<engine::LocalRewardedVideo>();
      video.config = engine::RewardedVideoConfig::Load(fs::path(SNAPOPEN_SOURCE_ASSETS) / "ads.json");
      auto& ads = managers.AddComponent<AdManager>();
      ads.desktopAdKey = ads.androidAdKey = ads.iOSAdKey = video.config.applicationKeys.desktop;
      ads.rewardedVideo = &video;
    });
    GameSceneSettings settings;
    settings.hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
    settings.theme = std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS));
    engine.scenes().Register(1, "game", [settings](engine::Scene& scene) { BuildGameScene(scene, settings); });
    engine.scenes().LoadSceneAsync(0, engine::LoadSceneMode::Additive);
    engine.scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    Step(2);
    game = GameManager::instance;
    ui = game->gameUI;
    player = PlayerManager::instance;
    ASSERT_TRUE(game && ui && player);
  }
  void TearDown() override {
    PlayerManager::status = ConnectionStatus::Off;
    MasterManager::ResetFlags();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  void Start(GameMode mode, int counter) {
    player->currentLevels.values.at(static_cast<std::size_t>(mode)) = counter;
    game->InitializeGame(mode, false, false);
    Step(10);
  }
  int Counter(GameMode mode) const { return player->currentLevels.values.at(static_cast<std::size_t>(mode)); }
  float ScaleOf(engine::Button* b) const { return b->node().localScale.x; }
};

TEST_F(GameFlowTest, FifthLevelRewardOnlyOnTheFirstReach) {
  Start(GameMode::Classic, 4);
  game->EndRound(true, 5);
  EXPECT_EQ(Counter(GameMode::Classic), 5);
  EXPECT_TRUE(ui->IsInvoking("ShowRewardPanel"));
  Step(30);
  EXPECT_EQ(ui->starProgress->progressText->text, "0/5");

  // Level 4 again with the counter already at 9: no reward, the counter stays.
  player->currentLevels.values[0] = 9;
  game->currentLevel = 4;
  ui->CancelInvoke();
  game->EndRound(true, 5);
  EXPECT_FALSE(ui->IsInvoking("ShowRewardPanel"));
  EXPECT_EQ(Counter(GameMode::Classic), 9);
}

TEST_F(GameFlowTest, StarGoalsPayTwoStarsEachWhenTheRoundEnds) {
  Start(GameMode::Classic, 6);
  const int before = player->displayStars;
  for (int i = 0; i < 3; ++i) game->TapGoal(true);
  game->TapGoal(false);
  EXPECT_EQ(player->displayStars, before);  // nothing is paid mid-round
  game->EndRound(false, 6);
  EXPECT_EQ(player->displayStars, before + 6);
  EXPECT_EQ(game->tempStarAdd, 0);
}

TEST_F(GameFlowTest, EndlessBestBeatenRaisesTheCounterWithoutReward) {
  Start(GameMode::Endless, 20);
  EXPECT_EQ(game->currentLevel, 20);
  const std::string progress = ui->starProgress->progressText->text;
  game->EndRound(true, 25);
  EXPECT_EQ(Counter(GameMode::Endless), 25);
  EXPECT_FALSE(ui->IsInvoking("ShowRewardPanel"));
  Step(30);
  EXPECT_EQ(ui->starProgress->progressText->text, progress);
}

TEST_F(GameFlowTest, NextLevelGoalsAreGeneratedWithFiveSpare) {
  Start(GameMode::Classic, 12);
  LockUtils::goalPositions.fill(Goal(9999.f, false));
  game->EndRound(true, 13);
  EXPECT_EQ(game->currentLevel, 13);
  for (int i = 0; i < 18; ++i) EXPECT_NE(LockUtils::goalPositions[i].angle, 9999.f) << i;
  EXPECT_EQ(LockUtils::goalPositions[18].angle, 9999.f);
}

TEST_F(GameFlowTest, RetryWaitsWhileTheNextLockSlidesIn) {
  Start(GameMode::Classic, 3);
  game->EndRound(false, 3);
  EXPECT_TRUE(game->showingContinue);
  MasterManager::isTransitioningToNewLevel = true;
  game->TryRestart();
  EXPECT_TRUE(game->showingContinue);
  MasterManager::isTransitioningToNewLevel = false;
  game->TryRestart();
  EXPECT_FALSE(game->showingContinue);
}

TEST_F(GameFlowTest, ContinueIsOfferedFromLevelFiveWhenConnectedWithAVideo) {
  struct Case {
    int level;
    ConnectionStatus status;
    bool offered;
  } cases[] = {{4, ConnectionStatus::Connected, false},
               {5, ConnectionStatus::Offline, false},
               {5, ConnectionStatus::Connected, true}};
  for (const auto& c : cases) {
    PlayerManager::status = c.status;
    Start(GameMode::Classic, c.level);
    ui->ShowContinue(true);
    Step(20);  // 0.33 s
    EXPECT_NEAR(ScaleOf(ui->continueButton), c.offered ? 1.f : 0.f, 1e-3) << c.level;
    EXPECT_NEAR(ScaleOf(ui->retryButton), c.offered ? 0.f : 1.f, 1e-3) << c.level;
    Step(50);  // 1.17 s: with the offer, retry and menu are still to come (1.3 s in)
    EXPECT_NEAR(ScaleOf(ui->retryButton), c.offered ? 0.f : 1.f, 1e-3) << c.level;
    Step(30);
    EXPECT_NEAR(ScaleOf(ui->retryButton), 1.f, 1e-3) << c.level;
    EXPECT_NEAR(ScaleOf(ui->menuButton), 1.f, 1e-3) << c.level;
    ui->ShowContinue(false);
    Step(40);
  }
}

TEST_F(GameFlowTest, ContinueVideoClosedEarlyBringsTheChoicesBack) {
  PlayerManager::status = ConnectionStatus::Connected;
  Start(GameMode::Classic, 6);
  game->EndRound(false, 6);
  Step(100);
  ui->continueButton->onClick.Invoke();
  EXPECT_FALSE(game->showingContinue);
  engine::Node* close = engine.scenes().FindNode("Close Video");
  ASSERT_NE(close, nullptr);
  close->GetComponent<engine::Button>()->onClick.Invoke();
  Step(120);
  EXPECT_TRUE(game->showingContinue);
  EXPECT_FALSE(game->playerLock->canContinue);
}

TEST_F(GameFlowTest, ContinueVideoWatchedResumesTheRound) {
  PlayerManager::status = ConnectionStatus::Connected;
  Start(GameMode::Classic, 6);
  game->EndRound(false, 6);
  Step(100);
  ui->continueButton->onClick.Invoke();
  Step(static_cast<int>(20 * 60));  // the whole video and its closing
  EXPECT_TRUE(game->playerLock->canContinue);
  EXPECT_FALSE(game->showingContinue);
}

TEST_F(GameFlowTest, LevelTitleAndBands) {
  ui->UpdateLevelText(GameMode::Memory, 12);
  EXPECT_EQ(ui->modeLevelText->text, "Memory mode\n<size=150%>level 12");
  const int bands = static_cast<int>(ui->levelGradients.size());
  EXPECT_EQ(InGameUI::BandOf(9, bands), 0);
  EXPECT_EQ(InGameUI::BandOf(10, bands), 1);
  EXPECT_EQ(InGameUI::BandOf(75, 6), 5);
  EXPECT_EQ(InGameUI::BandOf(10000, bands), bands - 1);
  ui->TransitionBackground(25);
  EXPECT_EQ(ui->currentGradient, ui->levelGradients[2]);
}

}  // namespace
}  // namespace SnapOpen::testing

// The game scene as built for play: controller, screens and background, with a profile
// and the rewarded-video service beside it, pressed through the input router, on the
// manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <glm/common.hpp>

#include "app/HatPriceLabel.h"
#include "app/MasterManager.h"
#include "hats/EquipHatMenu.h"
#include "hats/HatDatabase.h"
#include "hats/HatPopUp.h"
#include "lock/BuyHatPrompt.h"
#include "lock/GameManager.h"
#include "lock/InGameServices.h"
#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/LockUtils.h"
#include "lock/ProgressBar.h"
#include "lock/Theme.h"
#include "platform/ads/LocalRewardedVideo.h"
#include "platform/ads/RewardedVideoConfig.h"
#include "platform/backend/AnalyticsUploader.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/input/ExpectPressable.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/Graphic.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "rewards/NineLockRewardManager.h"
#include "scenes/GameScene.h"
#include "services/AdManager.h"

namespace SnapOpen::testing {
namespace {

namespace fs = std::filesystem;
// Plays rounds in the full game scene and checks what they leave behind: level counters, stars,
// analytics, the lose screen, panels, prompts and bursts. SetUp loads a services scene and then
// the game scene on top of it. A test sets a level with Start, ends the round through the lock or
// by calling EndRound, and steps the clock so that tweens and delayed calls can happen. The
// connection status and the MasterManager flags are static, so a test sets the status before it
// relies on it and TearDown puts it back.
constexpr float kFrame = 1.f / 60.f;

class GameFlowTest : public ::testing::Test {
 protected:
  // The process id keeps test programs running side by side out of each other's prefs.
  fs::path dir = fs::temp_directory_path() / ("snapopen-flow-" + std::to_string(::getpid()));
  engine::Engine engine;
  // Both references are taken from engine while the members are initialised, so engine has to stay
  // declared above them.
  engine::InputRouter& input = engine.AddService<engine::InputRouter>();
  engine::AnalyticsUploader& analytics = engine.AddService<engine::AnalyticsUploader>();
  // These point into the loaded scenes, which own the objects. SetUp fills them once the scenes
  // are up.
  GameManager* game = nullptr;
  InGameUI* ui = nullptr;
  Lock* lock = nullptr;
  PlayerManager* player = nullptr;

  void SetUp() override {
    fs::create_directories(dir);
    MasterManager::ResetFlags();
    // A fixed seed gives the same run of random numbers each time, so a failure can be repeated.
    engine::Random::InitState(31);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::Prefs>(dir / "prefs.json");
    input.SetScreenSize({1080.f, 1920.f});
    engine.scenes().Register(0, "services", [](engine::Scene& scene) {
      engine::Node& managers = scene.CreateNode("Managers");
      managers.AddComponent<PlayerManager>();
      auto& video = managers.AddComponent<engine::LocalRewardedVideo>();
      video.config = engine::RewardedVideoConfig::Load(fs::path(SNAPOPEN_SOURCE_ASSETS) / "ads.json");
      auto& ads = managers.AddComponent<AdManager>();
      // The three platforms get the same key, so the test does not depend on which one it runs on.
      ads.desktopAdKey = ads.androidAdKey = ads.iOSAdKey = video.config.applicationKeys.desktop;
      ads.rewardedVideo = &video;
    });
    GameSceneSettings settings;
    settings.hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
    settings.theme = std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS));
    // The settings are captured by value because the builder runs later, when the scene loads.
    engine.scenes().Register(1, "game", [settings](engine::Scene& scene) { BuildGameScene(scene, settings); });
    // Additive loading keeps the services scene alive beside the game scene, and loading it first
    // puts the profile and the ads there for the game.
    engine.scenes().LoadSceneAsync(0, engine::LoadSceneMode::Additive);
    engine.scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    // The loads are asynchronous, so frames must pass before the instances are read.
    Step(2);
    game = GameManager::instance;
    ui = game->gameUI;
    lock = game->playerLock;
    player = PlayerManager::instance;
    ASSERT_TRUE(game && ui && lock && player);
  }
  void TearDown() override {
    // Left at Connected, this static would offer continues and hat prompts in the next test.
    PlayerManager::status = ConnectionStatus::Off;
    MasterManager::ResetFlags();
    std::error_code ec;
    // With an error code a failed removal is ignored instead of throwing out of TearDown.
    fs::remove_all(dir, ec);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  void Start(GameMode mode, int counter) {
    // The counter is written before InitializeGame, which takes the level to play from it: an
    // Endless counter of 20 starts the game with currentLevel 20.
    player->currentLevels.values.at(static_cast<std::size_t>(mode)) = counter;
    game->InitializeGame(mode, false, false);
    Step(10);
  }
  int Counter(GameMode mode) const { return player->currentLevels.values.at(static_cast<std::size_t>(mode)); }
  // The choices come and go by scaling, so 1 reads as on show and 0 as folded away.
  float ScaleOf(engine::Button* b) const { return b->node().localScale.x; }

  void ExpectPressable(const engine::Node& node) { testing::ExpectPressable(engine, input, node); }
  // A finger down and up on the node's centre.
  void Press(const engine::Node& node) {
    const auto point = input.ScreenPointOf(engine, node);
    // A failed ASSERT leaves this helper but not the test that called it, so later checks may fail
    // as well.
    ASSERT_TRUE(point) << node.name() << " is not drawn";
    input.InjectPointerDown(*point);
    // A frame between down and up lets the router see two separate events.
    Step();
    input.InjectPointerUp(*point);
    Step();
  }
  void TouchLock() { Press(lock->lockButton->node()); }
  void TapInWindow() {
    // At most 2000 frames, about 33 s of game time, so a dial that never reaches its goal fails
    // the next check instead of hanging the test.
    for (int i = 0; i < 2000 && !LockUtils::IsCorrectTap(lock->dialAngle, lock->goalAngle); ++i) Step();
    ASSERT_TRUE(LockUtils::IsCorrectTap(lock->dialAngle, lock->goalAngle));
    // Called directly, so no frame passes between finding the window and tapping in it.
    lock->CheckGoal();
  }
  engine::Node& Prompt() const { return game->buyHatPopUp->node(); }
};

TEST_F(GameFlowTest, FifthLevelRewardOnlyOnTheFirstReach) {
  Start(GameMode::Classic, 4);
  game->EndRound(true, 5);
  EXPECT_EQ(Counter(GameMode::Classic), 5);
  // The panel is a delayed call, so the test asks whether it is pending, not whether it is already
  // on show.
  EXPECT_TRUE(ui->IsInvoking("ShowRewardPanel"));
  Step(30);
  // The fifth level completes the bar, which starts over at 0/5 rather than staying at 5/5.
  EXPECT_EQ(ui->starProgress->progressText->text, "0/5");

  // Level 4 again with the counter already at 9: no reward, the counter stays.
  player->currentLevels.values[0] = 9;
  game->currentLevel = 4;
  // Drops anything still pending from the first win, so the check below can only see a call made
  // by the second one.
  ui->CancelInvoke();
  game->EndRound(true, 5);
  EXPECT_FALSE(ui->IsInvoking("ShowRewardPanel"));
  // The counter keeps the best level: ending with 5 must not pull 9 back.
  EXPECT_EQ(Counter(GameMode::Classic), 9);
}

TEST_F(GameFlowTest, StarGoalsPayTwoStarsEachWhenTheRoundEnds) {
  Start(GameMode::Classic, 6);
  const int before = player->displayStars;
  for (int i = 0; i < 3; ++i) game->TapGoal(true);
  // A goal without a star, which must add nothing to the payout.
  game->TapGoal(false);
  EXPECT_EQ(player->displayStars, before);  // nothing is paid mid-round
  game->EndRound(false, 6);
  // Three star goals at two stars each make 6, and they are paid even though the round was lost.
  EXPECT_EQ(player->displayStars, before + 6);
  // Emptied on payment, so the next round can't pay the same stars again.
  EXPECT_EQ(game->tempStarAdd, 0);
}

TEST_F(GameFlowTest, RoundsReportTheLevelPlayedAndTheStarsOfTheRound) {
  Start(GameMode::Shifty, 12);
  // Three taps at level 12 are a quarter of the lock, hence the 0.25 in percent_complete below.
  lock->currentCorrectTaps = 3;
  game->TapGoal(true);
  game->EndRound(false, 12);
  Start(GameMode::Classic, 7);
  game->TapGoal(true);
  game->TapGoal(true);
  game->EndRound(true, 8);
  // The events wait in the uploader's queue in the order they were made, the failed round first.
  ASSERT_EQ(analytics.pending(), 2u);
  const auto queued = analytics.queued();
  const auto& failed = queued[0];
  EXPECT_EQ(failed.name, "level_failed");
  // Whole objects are compared, so an extra or missing field fails too. The star count is 1, the
  // goals hit, not the 2 stars paid for it.
  EXPECT_EQ(failed.params, (nlohmann::json{{"level_name", "Shifty"},
                                           {"level_index", 12},
                                           {"stars_collected", 1},
                                           {"percent_complete", 0.25},
                                           {"continue_trigger", true},
                                           {"continue_selected", false}}));
  const auto& won = queued[1];
  EXPECT_EQ(won.name, "level_complete");
  // The round ended with 8, the level that comes next, but the report names 7, the one that was
  // played.
  EXPECT_EQ(won.params, (nlohmann::json{{"level_name", "Classic"}, {"level_index", 7}, {"stars_collected", 2}}));
}

TEST_F(GameFlowTest, TheShareButtonsComeAfterAWinAndGoWithALoss) {
  auto shown = [this] {
    // True when either button shows, so EXPECT_FALSE(shown()) needs both to be hidden.
    return ui->twitterButton->node().activeInHierarchy() || ui->facebookButton->node().activeInHierarchy();
  };
  Start(GameMode::Classic, 7);
  EXPECT_FALSE(shown()) << "a share offered before anything was beaten";
  game->EndRound(false, 3);
  Step(10);
  EXPECT_FALSE(shown()) << "a loss offered a share";
  Start(GameMode::Classic, 7);
  game->EndRound(true, 7);
  Step(10);
  ExpectPressable(ui->twitterButton->node());
  ExpectPressable(ui->facebookButton->node());
  // A loss straight after the win has to take away buttons that are already up.
  game->EndRound(false, 2);
  Step(10);
  EXPECT_FALSE(shown());
}

TEST_F(GameFlowTest, EndlessBestBeatenRaisesTheCounterWithoutReward) {
  Start(GameMode::Endless, 20);
  EXPECT_EQ(game->currentLevel, 20);
  // Kept to show that an Endless win leaves the star progress alone, even though 25 is a multiple
  // of five.
  const std::string progress = ui->starProgress->progressText->text;
  game->EndRound(true, 25);
  EXPECT_EQ(Counter(GameMode::Endless), 25);
  EXPECT_FALSE(ui->IsInvoking("ShowRewardPanel"));
  Step(30);
  EXPECT_EQ(ui->starProgress->progressText->text, progress);
}

// The title counts the run's opened goals, never the stored best it starts from.
TEST_F(GameFlowTest, EndlessTitleCountsTheRunFromNothing) {
  Start(GameMode::Endless, 20);
  EXPECT_EQ(ui->modeLevelText->text, "ENDLESS MODE\n<size=150%>SCORE 0");
  // This touch sets the dial going and scores nothing. The two taps in the window make the score
  // of 2.
  TouchLock();
  TapInWindow();
  Step();
  TapInWindow();
  Step();
  EXPECT_EQ(ui->modeLevelText->text, "ENDLESS MODE\n<size=150%>SCORE 2");
  lock->OnMiss();
  Step();
  EXPECT_EQ(ui->modeLevelText->text, "ENDLESS MODE\n<size=150%>SCORE 2") << "the lost run's count stays on show";
  game->TryRestart();
  Step();
  EXPECT_EQ(ui->modeLevelText->text, "ENDLESS MODE\n<size=150%>SCORE 0");
}

TEST_F(GameFlowTest, NextLevelGoalsAreGeneratedWithFiveSpare) {
  Start(GameMode::Classic, 12);
  // 9999 can't be a real dial angle, so it marks the entries that were not written again.
  LockUtils::goalPositions.fill(Goal(9999.f, false));
  game->EndRound(true, 13);
  EXPECT_EQ(game->currentLevel, 13);
  // Level 13 needs 13 goals and gets 5 spare, so entries 0 to 17 are new and entry 18 still
  // carries the mark.
  for (int i = 0; i < 18; ++i) EXPECT_NE(LockUtils::goalPositions[i].angle, 9999.f) << i;
  EXPECT_EQ(LockUtils::goalPositions[18].angle, 9999.f);
}

TEST_F(GameFlowTest, RetryWaitsWhileTheNextLockSlidesIn) {
  Start(GameMode::Classic, 3);
  game->EndRound(false, 3);
  EXPECT_TRUE(game->showingContinue);
  // Set by hand, so that the refusal can be tested without playing the slide. The lose screen
  // staying up shows that TryRestart did nothing.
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
    SCOPED_TRACE(c.level);
    PlayerManager::status = c.status;
    Start(GameMode::Classic, c.level);
    ui->ShowContinue(true);
    Step(20);  // 0.33 s
    EXPECT_NEAR(ScaleOf(ui->continueButton), c.offered ? 1.f : 0.f, 1e-3);
    EXPECT_NEAR(ScaleOf(ui->noThanksButton), c.offered ? 1.f : 0.f, 1e-3);
    // Retry is the opposite of the offer: it is held back while continue can be chosen and comes
    // at once when it can't.
    EXPECT_NEAR(ScaleOf(ui->retryButton), c.offered ? 0.f : 1.f, 1e-3);
    Step(60 * 4);  // 4.3 s: the offer still stands alone
    EXPECT_NEAR(ScaleOf(ui->retryButton), c.offered ? 0.f : 1.f, 1e-3);
    Step(60);  // 5.3 s: it has run out
    EXPECT_NEAR(ScaleOf(ui->continueButton), 0.f, 1e-3);
    EXPECT_NEAR(ScaleOf(ui->retryButton), 1.f, 1e-3);
    EXPECT_NEAR(ScaleOf(ui->menuButton), 1.f, 1e-3);
    ui->ShowContinue(false);
    // Lets the choices fold away, so the next case does not start from this one's scales.
    Step(40);
  }
}

TEST_F(GameFlowTest, TheContinueOfferSaysWhatItCostsAndCountsDownToTheLoseScreen) {
  PlayerManager::status = ConnectionStatus::Connected;
  Start(GameMode::Classic, 6);
  game->EndRound(false, 6);
  Step(30);
  ExpectPressable(ui->continueButton->node());
  EXPECT_EQ(ui->continueCost->text, "15s");
  EXPECT_TRUE(ui->continueButton->node().Find("Video Icon")->activeInHierarchy());
  ExpectPressable(ui->noThanksButton->node());
  EXPECT_EQ(ui->noThanksCount->text, "5");
  Step(60 * 2);  // 2.5 s in
  // 150 frames, or 2.5 s, of the 5 s offer have gone. The 2.5 s left are rounded up to 3, and the
  // ring is half full.
  EXPECT_EQ(ui->noThanksCount->text, "3");
  EXPECT_NEAR(ui->noThanksRing->fillAmount, 0.5f, 0.02f);
  // Touches on the lock start nothing while the choices are up.
  TouchLock();
  // showingContinue is still true, so the touch must not set the dial going.
  EXPECT_FALSE(lock->isPlaying);

  // "No thanks" goes straight to the lose screen.
  Press(ui->noThanksButton->node());
  Step(30);
  EXPECT_FALSE(ui->offeringContinue());
  for (engine::Button* choice : {ui->retryButton, ui->menuButton}) ExpectPressable(choice->node());
  EXPECT_NEAR(ScaleOf(ui->continueButton), 0.f, 1e-3);
  EXPECT_NEAR(ui->loseScreen->color.a, 0.75f, 1e-3f);
  Press(ui->retryButton->node());
  TouchLock();
  EXPECT_TRUE(lock->isPlaying);
}

TEST_F(GameFlowTest, ContinueVideoClosedEarlyBringsTheChoicesBack) {
  PlayerManager::status = ConnectionStatus::Connected;
  Start(GameMode::Classic, 6);
  game->EndRound(false, 6);
  Step(30);
  Press(ui->continueButton->node());
  // Cleared as soon as the video is asked for, so the later check for true can only pass if
  // closing the video brings the choices back.
  EXPECT_FALSE(game->showingContinue);
  // Looked up by name across the scenes, as the button belongs to the video and not to the game's
  // own UI.
  engine::Node* close = engine.scenes().FindNode("Close Video");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->activeInHierarchy()) << "the video did not open";
  // Closed at once, while the choices are still folding away: the lose screen's
  // choices come, without a second offer.
  close->GetComponent<engine::Button>()->onClick.Invoke();
  Step(60);
  EXPECT_TRUE(game->showingContinue);
  // The video was not watched to its end, so no continue has been earned.
  EXPECT_FALSE(lock->canContinue);
  EXPECT_FALSE(ui->offeringContinue());
  for (engine::Button* choice : {ui->retryButton, ui->menuButton}) ExpectPressable(choice->node());
  Press(ui->retryButton->node());
  EXPECT_FALSE(game->showingContinue);
  TouchLock();
  EXPECT_TRUE(lock->isPlaying);
}

// Every kind of panel that can come over a round under way: while it is up the dial
// stands, nothing is missed and neither a press nor a key reaches the lock; once it goes
// the round runs on from where it stood.
TEST_F(GameFlowTest, APanelOverARoundHoldsTheLockUntilItGoes) {
  PlayerManager::status = ConnectionStatus::Connected;
  auto* reveal = ui->popUpLock->GetComponent<HatPopUp>();
  // Shared by the video case as its way out. A failed ASSERT inside leaves only this lambda.
  auto closeVideo = [this] {
    engine::Node* close = engine.scenes().FindNode("Close Video");
    ASSERT_NE(close, nullptr);
    close->GetComponent<engine::Button>()->onClick.Invoke();
  };
  struct Case {
    const char* name;
    std::function<void()> open, close;
  } cases[] = {
      {"the payout panel", [&] { ui->ShowPayout(true); }, [&] { ui->ShowPayout(false); }},
      {"the reward event, from the moment it is due", [&] { ui->InitPayout(); },
       [&] {
         // The event is due some time after InitPayout and the hold must already count from then,
         // so it gets two seconds to arrive before it is sent away.
         Step(120);
         ui->nineLockRewardManager->AnimateOut();
       }},
      {"a video", [&] { ASSERT_TRUE(InGameServices::ShowVideo("Double_Single", [] {})); }, closeVideo},
      {"the hat reveal", [&] { InGameServices::RevealHat(&ui->hatDatabase->GetHatItem("party_hat")); },
       [&] { reveal->Close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(GameMode::Classic, 6);
    TouchLock();
    ASSERT_TRUE(lock->isPlaying);
    Step(5);
    c.open();
    Step(2);
    // Read two frames after the panel opened, when the hold is in place, and compared exactly
    // after four seconds.
    const float dial = lock->dialRotator->localEulerAngles.z;
    // This call goes past the panel's cover, so CheckGoal itself has to ignore it. Taken as a tap
    // off the goal it would end the round.
    lock->CheckGoal();  // a press that reached it anyway
    input.InjectKey("Space");
    Step(60 * 4);  // longer than the dial takes to pass its goal
    EXPECT_TRUE(lock->isPlaying) << "the round ran on";
    EXPECT_EQ(lock->currentCorrectTaps, 0);
    EXPECT_FLOAT_EQ(lock->dialRotator->localEulerAngles.z, dial);
    const auto lockPoint = input.ScreenPointOf(engine, lock->lockButton->node());
    ASSERT_TRUE(lockPoint);
    // The topmost graphic at the lock's centre must exist and must not be the lock's button, so
    // the panel takes the touches that fall there.
    const engine::Graphic* hit = input.Raycast(engine, *lockPoint);
    EXPECT_TRUE(hit && &hit->node() != &lock->lockButton->node()) << "the lock is not covered";
    c.close();
    Step(60);
    // A panel that went without giving up its place in this count would go on holding the lock.
    EXPECT_EQ(engine.modalPanels().count(), 0u);
    Step(60 * 6);
    // With no more taps the freed dial passes its goal and misses, which shows that the round
    // really ran on.
    EXPECT_FALSE(lock->isPlaying) << "the round never went on to its miss";
    game->TryRestart();
    Step(30);
  }
}

TEST_F(GameFlowTest, RetryThenAQuickLossLeavesChoicesToPress) {
  Start(GameMode::Classic, 3);
  TouchLock();
  lock->CheckGoal();  // far off the goal
  ASSERT_TRUE(game->showingContinue);
  Step(60);
  Press(ui->retryButton->node());
  ASSERT_FALSE(game->showingContinue);
  // A quick double tap while the choices still fold away: the first starts the dial,
  // the second misses at once.
  Step(6);
  TouchLock();
  ASSERT_TRUE(lock->isPlaying);
  TouchLock();
  ASSERT_FALSE(lock->isPlaying);
  ASSERT_TRUE(game->showingContinue);
  Step(60);
  for (engine::Button* choice : {ui->retryButton, ui->menuButton}) ExpectPressable(choice->node());
  // The fade-out begun by retry must not finish on top of the second loss's fade-in, which would
  // leave the choices without their veil.
  EXPECT_NEAR(ui->loseScreen->color.a, 0.75f, 1e-3f) << "the veil faded out after fading in";
  EXPECT_NEAR(ui->textRotator->localScale.x, 1.f, 1e-3f);
  Press(ui->retryButton->node());
  EXPECT_FALSE(game->showingContinue);
  TouchLock();
  EXPECT_TRUE(lock->isPlaying);
}

TEST_F(GameFlowTest, EndlessNewBestHoldsTouchesUntilTheNextLockHasSlidIn) {
  Start(GameMode::Endless, 0);
  TouchLock();
  TapInWindow();
  // The dial still stands where the first goal was, so this tap misses the second one. The run
  // ends with a score of 1, which beats 0 and so counts as a win.
  lock->CheckGoal();  // off the next goal: one tap beats a best of 0
  ASSERT_TRUE(lock->justWon);
  EXPECT_TRUE(MasterManager::isTransitioningToNewLevel);
  Step(30);  // mid-pop
  TouchLock();
  // Half a second in, the old lock is still leaving. A round started now would run on a lock that
  // is about to be replaced.
  EXPECT_FALSE(lock->isPlaying);
  Step(120);  // pop, slide and its settling are over
  EXPECT_FALSE(MasterManager::isTransitioningToNewLevel);
  EXPECT_FALSE(game->showingContinue);
  TouchLock();
  EXPECT_TRUE(lock->isPlaying);
  // The tap of the last run must not carry over to the new lock.
  EXPECT_EQ(lock->currentCorrectTaps, 0);
}

TEST_F(GameFlowTest, TheBuyHatPromptComesAfterALossAndShowsWhetherTheStarsReach) {
  struct Case {
    const char* name;
    int stars;
    ConnectionStatus status;
    bool lost;
    bool offered;
  } cases[] = {{"lost, one star short", 499, ConnectionStatus::Connected, true, true},
               {"lost, the price", 500, ConnectionStatus::Connected, true, true},
               {"won, one star short", 499, ConnectionStatus::Connected, false, false},
               {"won, the price", 500, ConnectionStatus::Connected, false, true},
               {"offline, where nothing can be bought", 900, ConnectionStatus::Offline, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerManager::status = c.status;
    Start(GameMode::Classic, 3);
    player->displayStars = c.stars;
    game->EndRound(!c.lost, 3);
    Step(40);
    EXPECT_EQ(game->buyHatPopUp->shown(), c.offered);
    // The prompt rests at x 52 when out and at -420 when put away.
    EXPECT_NEAR(Prompt().rect.anchoredPosition.x, c.offered ? 52.f : -420.f, 0.5f);
    if (!c.offered) continue;
    ExpectPressable(ui->buyNewHatButton->node());
    auto* price = Prompt().GetComponentInChildren<HatPriceLabel>();
    ASSERT_NE(price, nullptr);
    const bool affordable = c.stars >= 500;
    EXPECT_EQ(price->affordable(), affordable);
    EXPECT_NEAR(price->label->color.a, affordable ? 1.f : HatPriceLabel::kDimAlpha, 1e-3f);
    if (!affordable) {
      // Pressed short of stars: it says so, buys nothing, and shows the price again.
      Press(ui->buyNewHatButton->node());
      EXPECT_FALSE(MasterManager::isBuyingNewHat);
      ASSERT_TRUE(price->note->node().activeInHierarchy());
      EXPECT_EQ(price->note->text, HatPriceLabel::kNotEnoughStars);
      EXPECT_FALSE(price->label->enabled()) << "said over the price";
      // Two frames more than the note lasts, so rounding to whole frames can't leave it up.
      Step(static_cast<int>(60 * HatPriceLabel::kNoteSeconds) + 2);
      EXPECT_FALSE(price->note->node().activeInHierarchy());
      EXPECT_TRUE(price->label->enabled());
    }
    // Only a loss leaves the lose screen waiting for a restart.
    if (c.lost) game->TryRestart();
    Step(30);
  }

  // Waved away: it goes, and the next round that can pay brings it back.
  PlayerManager::status = ConnectionStatus::Connected;
  player->displayStars = 500;
  game->EndRound(false, 3);
  Step(40);
  engine::Node* dismiss = Prompt().Find("Dismiss Hat Prompt");
  ASSERT_NE(dismiss, nullptr);
  ExpectPressable(*dismiss);
  Press(*dismiss);
  Step(20);
  EXPECT_FALSE(game->buyHatPopUp->shown());
  // The position is checked as well as the flag, since shown() could turn false while the prompt
  // was still in view.
  EXPECT_NEAR(Prompt().rect.anchoredPosition.x, -420.f, 0.5f);
  game->TryRestart();
  // A new loss is enough to bring it back: being waved away counts for that one showing.
  game->EndRound(false, 3);
  Step(40);
  EXPECT_NEAR(Prompt().rect.anchoredPosition.x, 52.f, 0.5f);
}

// Nothing lies over RETRY where it is drawn: every point of its face presses it, on a
// tall and a wide window, with the buy-a-hat prompt out beside it.
// Nothing lies over the lose screen's buttons where they are drawn: every point of
// RETRY's and MENU's faces presses that button, on a tall and a wide window, with the
// buy-a-hat prompt out beside them.
TEST_F(GameFlowTest, EveryPointOfRetryAndMenuPressesThemWithThePromptOut) {
  PlayerManager::status = ConnectionStatus::Connected;
  for (glm::vec2 size : {glm::vec2{540.f, 960.f}, glm::vec2{1280.f, 720.f}}) {
    SCOPED_TRACE(size.x);
    input.SetScreenSize(size);
    Start(GameMode::Classic, 3);
    // Even with no stars a loss brings the prompt out, which is the layout this test needs.
    player->displayStars = 0;
    game->EndRound(false, 3);
    Step(60);
    ASSERT_TRUE(game->buyHatPopUp->shown());
    for (engine::Button* choice : {ui->retryButton, ui->menuButton}) {
      engine::Node& button = choice->node();
      SCOPED_TRACE(button.name());
      // The frame holds the face's rect in the button's own units and the transform to the screen,
      // so the probes follow the button at any window shape.
      const auto frame = engine::DrawOrder::FrameOf(button, engine.scenes(), size);
      ASSERT_TRUE(frame);
      // The face is a capsule: its straight middle and its round ends.
      const engine::Rect r = frame->rect;
      // One unit is taken off to keep the probes clear of the soft edge.
      const float radius = r.size().y / 2.f - 1.f;
      const glm::vec2 centre = r.center();
      int probed = 0;
      for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 8; ++j) {
          const glm::vec2 local{r.min.x + r.size().x * i / 20.f, r.min.y + r.size().y * j / 8.f};
          // The closest point on the capsule's middle line. On a face 200 by 60 the radius is 29
          // and the line runs from x 30 to 170, so the corner lies about 42 away and is skipped,
          // while a point at the middle, 22.5 above the line, is probed.
          const float nearestX = std::clamp(local.x, r.min.x + radius + 1.f, r.max.x - radius - 1.f);
          if (glm::distance(local, glm::vec2{nearestX, centre.y}) > radius) continue;
          const glm::vec2 screen = frame->toScreen * glm::vec4(local, 0.f, 1.f);
          const engine::Graphic* hit = input.Raycast(engine, screen);
          ASSERT_NE(hit, nullptr) << local.x << "," << local.y;
          // The label or icon may be what is hit. As a child of the button it counts as the
          // button.
          EXPECT_TRUE(&hit->node() == &button || hit->node().IsChildOf(button))
              << "at " << local.x << "," << local.y << " covered by " << hit->node().name();
          ++probed;
        }
      // The grid has 189 points. The lower bound keeps the test from passing with nearly all of
      // them skipped.
      EXPECT_GT(probed, 100);
    }
    game->TryRestart();
    Step(30);
  }
}

TEST_F(GameFlowTest, AStarHitAndAWinBurstIntoParticles) {
  Start(GameMode::Classic, 1);
  // The goals are random, so the first is made a star by hand, and ResetLock then puts it on the
  // lock.
  LockUtils::goalPositions[0].isStar = true;
  lock->ResetLock(0);
  Step(10);
  ASSERT_TRUE(lock->isStar);
  engine::ParticleSystem* stars = lock->animator->starGetParticle;
  engine::ParticleSystem* pop = lock->animator->popParticle;
  ASSERT_TRUE(stars && pop);
  // Taken before the tap, because the goal's face may have moved by the time the burst is checked.
  const glm::vec3 starAt = lock->animator->goalFace->WorldPosition();
  TouchLock();
  TapInWindow();  // level 1: the star tap also opens the lock
  Step();
  EXPECT_GT(stars->particleCount(), 0u);
  // The star must lie clearly away from the lock's centre, or a burst left at the centre would
  // pass the next check.
  ASSERT_GT(glm::distance(starAt, lock->node().WorldPosition()), 0.03f);
  EXPECT_NEAR(glm::distance(stars->node().WorldPosition(), starAt), 0.f, 1e-3f) << "the burst is not on the star";
  EXPECT_GT(pop->particleCount(), 0u);
  Step(120);
  // Two seconds later both bursts have died out, so neither goes on emitting.
  EXPECT_EQ(stars->particleCount(), 0u);
  EXPECT_EQ(pop->particleCount(), 0u);
}

TEST_F(GameFlowTest, ContinueVideoWatchedResumesTheRound) {
  PlayerManager::status = ConnectionStatus::Connected;
  Start(GameMode::Classic, 6);
  game->EndRound(false, 6);
  // 1.67 s in, well inside the 5 s the offer stands.
  Step(100);
  ui->continueButton->onClick.Invoke();
  EXPECT_FALSE(ui->offeringContinue());
  // 1200 frames are 20 s, which leaves room for the 15 s video and its closing.
  Step(static_cast<int>(20 * 60));  // the whole video and its closing
  // Watched to the end, unlike the video closed early, so the lock may go on with the lost round.
  EXPECT_TRUE(game->playerLock->canContinue);
  EXPECT_FALSE(game->showingContinue);
}

// A lost round's veil covers the whole window, letterbox bars included, on a window of
// any shape, not only the portrait column the screens are laid out in.
TEST_F(GameFlowTest, TheLoseVeilCoversTheWholeWindow) {
  Start(GameMode::Classic, 3);
  TouchLock();
  Step(5);
  TouchLock();  // off the goal: lost
  Step(30);
  ASSERT_GT(ui->loseScreen->color.a, 0.5f);
  // A wide window, one of 9 to 16 and a taller one, so that spare room appears on the sides,
  // nowhere, and above and below.
  for (glm::vec2 window : {glm::vec2{1280.f, 720.f}, glm::vec2{540.f, 960.f}, glm::vec2{1080.f, 2400.f}}) {
    SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
    const auto items = engine::DrawOrder::Collect(engine.scenes(), window);
    // Found by its address, which also gives the frame and alpha the screen would draw it with.
    const auto veil = std::find_if(items.begin(), items.end(), [&](auto& i) { return i.graphic == ui->loseScreen; });
    ASSERT_NE(veil, items.end());
    engine::DrawList list;
    // The veil is drawn alone into a list of its own, so the bounds below are measured from its
    // vertices and nothing else's.
    engine::DrawContext context{list, veil->frame.toScreen, veil->alpha, veil->frame.rect, window};
    veil->graphic->Draw(context);
    // The bounds start inside out, so the first vertex replaces both. With nothing drawn they
    // would stay so and fail the checks.
    glm::vec2 low(1e9f), high(-1e9f);
    for (const auto& batch : list.batches())
      for (const auto& v : batch.vertices) low = glm::min(low, v.position), high = glm::max(high, v.position);
    // Shapes end in a one-pixel soft edge.
    EXPECT_NEAR(low.x, 0.f, 1.5f);
    EXPECT_NEAR(low.y, 0.f, 1.5f);
    EXPECT_NEAR(high.x, window.x, 1.5f);
    EXPECT_NEAR(high.y, window.y, 1.5f);
  }
}

TEST_F(GameFlowTest, LevelTitleAndBands) {
  ui->UpdateLevelText(GameMode::Memory, 12);
  EXPECT_EQ(ui->modeLevelText->text, ModeTitle(GameMode::Memory) + "\n<size=150%>LEVEL 12");
  EXPECT_EQ(ModeTitle(GameMode::Memory), "MEMORY MODE");
  const int bands = static_cast<int>(ui->levelGradients.size());
  // A band is ten levels, so 9 falls in band 0 and 10 in band 1. Past the end the last band holds:
  // 75 would be band 7, but with 6 bands it is 5.
  EXPECT_EQ(InGameUI::BandOf(9, bands), 0);
  EXPECT_EQ(InGameUI::BandOf(10, bands), 1);
  EXPECT_EQ(InGameUI::BandOf(75, 6), 5);
  EXPECT_EQ(InGameUI::BandOf(10000, bands), bands - 1);
  ui->TransitionBackground(25);
  // Level 25 falls in band 2, the third gradient.
  EXPECT_EQ(ui->currentGradient, ui->levelGradients[2]);
}

TEST_F(GameFlowTest, AWonHatIsRevealedAndThePurchaseEndsOnlyWhenTheRevealCloses) {
  Start(GameMode::Classic, 3);
  ASSERT_TRUE(ui->popUpLock);
  auto* reveal = ui->popUpLock->GetComponent<HatPopUp>();
  ASSERT_TRUE(reveal);
  EXPECT_FALSE(ui->popUpLock->activeSelf());
  MasterManager::isBuyingNewHat = true;  // as the purchase sets it
  InGameServices::RevealHat(&ui->hatDatabase->GetHatItem("party_hat"));
  EXPECT_TRUE(ui->popUpLock->activeSelf());
  Step(60 * 5);
  // Five seconds without a tap: the reveal waits, and the purchase stays open with it.
  EXPECT_TRUE(MasterManager::isBuyingNewHat) << "the reveal ended by itself";
  reveal->ActuallyUnlock();
  // 1.5 s, enough for the lock to open and the card to come up.
  Step(90);
  ASSERT_TRUE(reveal->equipHatCard->isOpen());
  EXPECT_TRUE(MasterManager::isBuyingNewHat);
  // Equipping closes the card, which sends the reveal away and so ends the purchase.
  reveal->equipHatCard->EquipHat();
  Step(70);
  EXPECT_FALSE(MasterManager::isBuyingNewHat);
  EXPECT_FALSE(ui->popUpLock->activeSelf());
  // The hat has to reach the lock being played with, not just the card.
  EXPECT_EQ(game->playerLock->animator->lastHat, &ui->hatDatabase->GetHatItem("party_hat"));
}

}  // namespace
}  // namespace SnapOpen::testing

/*
 * Plays rewarded videos through the local service on a hand-stepped engine and checks the exact
 * order of the events it raises, the daily caps and the hold on input. Start builds an engine and
 * a scene over a data folder that outlives it, so calling it again acts as a restart. The tests
 * show a video with the callbacks from Record, advance time or press, and then compare the event
 * list. The last two tests stand apart from the fixture: one checks how days are written, the
 * other renders the screen and compares pixels.
 */
#include "platform/ads/LocalRewardedVideo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/RewardedVideoScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/TempDir.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"

namespace SnapOpen::engine {
namespace {

using namespace std::chrono_literals;

constexpr float kFrame = 1.f / 60.f;
// Short, so the tests can run whole videos; the times they advance by are chosen around this
// length.
constexpr float kVideo = 2.f;

// The service on a node of its own scene, over a game screen with a lock button that
// takes presses and keys; every event the service raises is written down in order.
class LocalRewardedVideoTest : public ::testing::Test {
 protected:
  // Kept outside the engine so that the saved preferences survive a second Start within one test.
  testing::TempDir dir;
  // The day before a leap day, so moving on by one day must give 29 February and not 1 March.
  std::chrono::year_month_day day = 2024y / 2 / 28;
  std::unique_ptr<Engine> engine;
  InputRouter* input = nullptr;
  LocalRewardedVideo* ads = nullptr;
  int lockPresses = 0;
  std::vector<std::string> events;

  void SetUp() override { Start(); }

  // A fresh run over the same data folder.
  void Start() {
    // The old engine is destroyed before the new one is built, so two engines never have the same
    // preferences file open. The raw pointers below are stale from here until they are set again.
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->AddService<Prefs>(dir / "prefs.json");
    input = &engine->AddService<InputRouter>();
    input->SetScreenSize({540.f, 960.f});

    Scene& game = engine->scenes().CreateScene("Game");
    Node& ui = game.CreateNode("Game Canvas");
    ui.AddComponent<Canvas>();
    Node& lock = ui.CreateChild("Lock Button");
    // The button fills the canvas and also takes keys, so a press or key that gets past the video
    // shows up in lockPresses.
    lock.rect.Fill();
    lock.AddComponent<Image>().raycastTarget = true;
    auto& press = lock.AddComponent<OnPressButton>();
    press.acceptsKeys = true;
    press.onPointerDown.AddListener([this] { ++lockPresses; });

    ads = &game.CreateNode("Rewarded Video").AddComponent<LocalRewardedVideo>();
    ads->config.videoSeconds = kVideo;
    // The last number is the daily cap: Daily_Reward pays once a day, while 0 leaves Continue
    // without a limit.
    ads->config.placements = {{"Daily_Reward", "Stars", 100, 1}, {"Continue", "Continue", 1, 0}};
    // The service asks for the date through this hook, which reads the member on each call, so a
    // test changes the day just by assigning to it.
    ads->today = [this] { return day; };
    ASSERT_TRUE(ads->Init("a-key"));
  }

  // The callbacks are filled in by position: opened, closed, rewarded, failed. A reward is written
  // as placement, amount and name, for example "rewarded Daily_Reward 100 Stars", so one
  // comparison checks both order and contents.
  RewardedVideo::Callbacks Record() {
    return {
        [this] { events.push_back("opened"); },
        [this] { events.push_back("closed"); },
        [this](const RewardedPlacement& r) {
          events.push_back("rewarded " + r.placementName + " " + std::to_string(r.rewardAmount) + " " + r.rewardName);
        },
        [this](const std::string& error) { events.push_back("failed: " + error); },
    };
  }

  std::string ScreenText(const char* node) {
    Node* found = ads->node().Find(node);
    return found ? found->GetComponentInChildren<Text>()->text : "<none>";
  }
  // Press and release are both queued before a single frame, so the whole tap is handled in that
  // one step.
  void Tap(const Node& node) {
    auto point = input->ScreenPointOf(*engine, node);
    ASSERT_TRUE(point);
    input->InjectPointerDown(*point);
    input->InjectPointerUp(*point);
    engine->Step(kFrame);
  }
  // Aims at a canvas position and not at a node, so the press goes to whatever is on top there.
  void TapMiddle() {
    input->InjectCanvasPointerDown({540.f, 1200.f});
    input->InjectCanvasPointerUp({540.f, 1200.f});
    engine->Step(kFrame);
  }
  // Covers the video and the hold after it, with a tenth of a second to spare, so both the reward
  // and the close have happened on return.
  void WatchToTheEnd() { engine->Advance(kVideo + RewardedVideoScreen::kEndHoldSeconds + .1f, kFrame); }
};

TEST_F(LocalRewardedVideoTest, WatchedToTheEndItCountsDownPaysAndThenClosesByItself) {
  ASSERT_TRUE(ads->IsRewardedVideoAvailable("Daily_Reward"));
  ads->ShowRewardedVideo("Daily_Reward", Record());
  // The opened event is raised inside the call itself, before any frame has run.
  EXPECT_EQ(events, std::vector<std::string>{"opened"});
  ASSERT_NE(ads->screen(), nullptr);
  EXPECT_FALSE(ads->IsRewardedVideoAvailable("Continue"));  // one video at a time
  EXPECT_EQ(ScreenText("Countdown"), "2");
  EXPECT_EQ(ScreenText("Status"), "Reward in 2 s");

  // The countdown rounds up: with 0.5 s of the 2 s left it still shows 1.
  engine->Advance(1.5f, kFrame);
  EXPECT_EQ(ScreenText("Countdown"), "1");
  EXPECT_EQ(events.size(), 1u);

  // At 2.1 s the video is over and the reward is paid, but the screen stays up for its hold, so
  // there is no closed event yet.
  engine->Advance(.6f, kFrame);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "rewarded Daily_Reward 100 Stars"}));
  EXPECT_EQ(ScreenText("Status"), "Reward earned!");
  EXPECT_EQ(ads->RewardsToday("Daily_Reward"), 1);

  engine->Advance(RewardedVideoScreen::kEndHoldSeconds, kFrame);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "rewarded Daily_Reward 100 Stars", "closed"}));
  // The service lets go of the screen as soon as it closes, while its node stays in the scene for
  // the fade; the node count is therefore checked only after that time.
  EXPECT_EQ(ads->screen(), nullptr);
  engine->Advance(RewardedVideoScreen::kFadeSeconds + .05f, kFrame);
  EXPECT_EQ(ads->node().childCount(), 0u);  // faded out and gone
}

TEST_F(LocalRewardedVideoTest, WhileUpItTakesEveryPressAndKeyAndItsCloseButtonEndsItWithoutPay) {
  ads->ShowRewardedVideo("Continue", Record());
  engine->Step(kFrame);
  TapMiddle();
  input->InjectKey("Space");
  engine->Step(kFrame);
  EXPECT_EQ(lockPresses, 0);
  ASSERT_NE(ads->screen(), nullptr);

  // Closing before the end raises closed without rewarded, and nothing is counted toward the day.
  Tap(*ads->node().Find(RewardedVideoScreen::kCloseButtonName));
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
  EXPECT_EQ(ads->screen(), nullptr);
  EXPECT_EQ(ads->RewardsToday("Continue"), 0);

  // Runs past the full length of the video to show that closing also stopped its timer.
  engine->Advance(kVideo + 1.f, kFrame);  // no reward comes later either
  EXPECT_EQ(events.size(), 2u);
  input->InjectKey("Space");
  engine->Step(kFrame);
  EXPECT_EQ(lockPresses, 1);  // the game has its keys back
}

TEST_F(LocalRewardedVideoTest, ACapCountsTodaysRewardsAcrossRestartsUntilTheNextDay) {
  ads->ShowRewardedVideo("Daily_Reward", Record());
  WatchToTheEnd();
  // The cap belongs to one placement: Daily_Reward is used up after one reward while Continue can
  // still be shown.
  EXPECT_TRUE(ads->IsPlacementCapped("Daily_Reward"));
  EXPECT_FALSE(ads->IsRewardedVideoAvailable("Daily_Reward"));
  EXPECT_TRUE(ads->IsRewardedVideoAvailable("Continue"));

  events.clear();
  // A capped request raises only failed: there is no opened event before it, no closed event after
  // it and no screen.
  ads->ShowRewardedVideo("Daily_Reward", Record());
  EXPECT_EQ(events, std::vector<std::string>{"failed: No more rewarded videos for \"Daily_Reward\" today."});
  EXPECT_EQ(ads->screen(), nullptr);

  // The count must come back from the saved preferences, as the service that counted it is gone.
  Start();
  EXPECT_TRUE(ads->IsPlacementCapped("Daily_Reward"));
  // Going through sys_days makes the calendar carry over correctly; the cap lifts because the
  // stored count belongs to another day.
  day = std::chrono::sys_days{day} + std::chrono::days{1};  // 2024-02-29
  EXPECT_FALSE(ads->IsPlacementCapped("Daily_Reward"));
  EXPECT_TRUE(ads->IsRewardedVideoAvailable("Daily_Reward"));
  EXPECT_EQ(ads->RewardsToday("Daily_Reward"), 0);

  for (int i = 0; i < 2; ++i) {  // no cap: as often as the player likes
    ads->ShowRewardedVideo("Continue", Record());
    WatchToTheEnd();
  }
  EXPECT_EQ(ads->RewardsToday("Continue"), 2);
  EXPECT_FALSE(ads->IsPlacementCapped("Continue"));
}

TEST_F(LocalRewardedVideoTest, FailsWithAReasonWhenItCannotShow) {
  EXPECT_FALSE(ads->IsPlacementCapped("Double_Singel"));
  EXPECT_TRUE(ads->IsRewardedVideoAvailable("Double_Singel"));  // so the mistake is reported
  ads->ShowRewardedVideo("Double_Singel", Record());
  EXPECT_EQ(events, std::vector<std::string>{"failed: There is no rewarded video placement named \"Double_Singel\"."});

  events.clear();
  ads->ShowRewardedVideo("Continue", Record());
  RewardedVideoScreen* first = ads->screen();
  // Only the second caller hears of the failure; the first video keeps its screen and gets no
  // extra event.
  ads->ShowRewardedVideo("Daily_Reward", Record());
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "failed: A rewarded video is already playing."}));
  EXPECT_EQ(ads->screen(), first);

  // An empty key is refused and also switches off a service that had already started. The video on
  // screen outlives this, so the pointer is still good and its close button still reports to the
  // first caller.
  EXPECT_FALSE(ads->Init(""));
  EXPECT_FALSE(ads->IsRewardedVideoAvailable("Continue"));
  events.clear();
  first->closeButton().onClick.Invoke();
  ads->ShowRewardedVideo("Continue", Record());
  EXPECT_EQ(events, (std::vector<std::string>{"closed",
                                              "failed: Rewarded videos are not available: the video service has not "
                                              "started."}));
}

TEST(LocalRewardedVideoDayTest, DaysAreWrittenTheSameWayEverywhere) {
  using std::chrono::year_month_day;
  EXPECT_EQ(LocalRewardedVideo::DayText(2024y / 2 / 29), "2024-02-29");
  EXPECT_EQ(LocalRewardedVideo::DayText(2031y / 12 / 1), "2031-12-01");
  // A year below 1000 is padded to four digits, and months and days to two.
  EXPECT_EQ(LocalRewardedVideo::DayText(std::chrono::year{987} / 1 / 5), "0987-01-05");
  // The real date changes from run to run, so only its validity can be checked.
  EXPECT_TRUE(LocalRewardedVideo::LocalToday().ok());
}

// What the player sees: the clip covers the game, and it moves.
TEST(RewardedVideoScreenTest, CoversTheGameAndAnimates) {
  // A headless window gives real rendered pixels without a display; its small size keeps the pixel
  // comparison cheap.
  Window window({.width = 108, .height = 192, .headless = true});
  Engine engine;
  engine.AddService<FontLibrary>();
  engine.AddService<Renderer>(window);
  Scene& scene = engine.scenes().CreateScene("Game");
  Node& ui = scene.CreateNode("Game Canvas");
  // The game canvas has a high sort order, so the video has to place itself above that to hide the
  // red.
  ui.AddComponent<Canvas>().sortOrder = 100;
  Node& red = ui.CreateChild("Red");
  red.rect.Fill();
  red.AddComponent<Image>().color = {1.f, 0.f, 0.f, 1.f};

  // Ten seconds keeps both sampled moments well inside the running clip.
  RewardedVideoScreen::Create(scene.CreateNode("Rewarded Video"), 10.f);
  // The target is a time on the engine's clock, not a wait: the second call goes on from 0.7 s to
  // 1.3 s.
  auto frameAt = [&](float seconds) {
    while (engine.time().unscaledTime < seconds) engine.Step(kFrame);
    return window.ReadPixels();
  };
  const Texture early = frameAt(.7f);
  int reddish = 0;
  // The lowest byte is red, followed by green and blue. A pixel counts when red is above 200 and
  // the other two are below 60, so one spot of the game showing through fails the test.
  for (std::uint32_t p : early.pixels) reddish += (p & 0xff) > 200 && (p >> 8 & 0xff) < 60 && (p >> 16 & 0xff) < 60;
  EXPECT_EQ(reddish, 0);

  const Texture later = frameAt(1.3f);
  int changed = 0;
  for (std::size_t i = 0; i < early.pixels.size(); ++i) changed += early.pixels[i] != later.pixels[i];
  // More than a fiftieth of the picture must differ: of 108 × 192 = 20736 pixels, at least 415.
  EXPECT_GT(changed, static_cast<int>(early.pixels.size()) / 50);
}

}  // namespace
}  // namespace SnapOpen::engine

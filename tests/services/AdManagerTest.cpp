/*
 * Plays rewarded videos through the ad manager and the local video service, in an engine stepped
 * by hand, and checks who is paid and what the mixer levels are before, during and after. SetUp
 * calls Start, which builds the engine and its menu scene; a test then asks for a video, moves
 * time on with Watch or CloseEarly, and reads the rewards, the unpaid count and the levels. The
 * preferences live in a file under the fixture's folder, so they outlast a restart unless a test
 * deletes them.
 */
#include "services/AdManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "app/AssetsDir.h"
#include "platform/ads/LocalRewardedVideo.h"
#include "platform/ads/RewardedVideoScreen.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/LogCapture.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/TempDir.h"
#include "platform/input/Button.h"
#include "platform/tween/TweenManager.h"
#include "services/SoundBank.h"
#include "services/SoundManager.h"

namespace SnapOpen {
namespace {

using namespace std::chrono_literals;
using engine::Engine;
using engine::RewardedPlacement;

constexpr float kFrame = 1.f / 60.f;
constexpr float kVideo = .5f;

using engine::testing::LogCapture;

// The menu scene's managers: sound (its music starting at −20 dB, so a restore to the
// starting level is told apart from "music on"), the local video service and the ad
// manager over it.
class AdManagerTest : public ::testing::Test {
 protected:
  engine::testing::TempDir dir;
  // The service asks for the day through a lambda, so changing this field moves its calendar
  // without a restart.
  std::chrono::year_month_day day = 2024y / 6 / 30;
  // Given to the ad manager while the scene is built, so a new value needs another Start().
  std::string desktopKey = "test-desktop-key";
  std::unique_ptr<Engine> engine;
  engine::LocalRewardedVideo* service = nullptr;
  std::vector<RewardedPlacement> rewards;
  int unpaid = 0;
  // For the second callback of a request, the one told that a video ended without a reward.
  std::function<void()> CountUnpaid() {
    return [this] { ++unpaid; };
  }

  void SetUp() override { Start(); }

  void Start() {
    // The old engine is destroyed first; make_unique alone would build the new one while the old
    // one still lived, and both would share the preferences file and the static manager instances.
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->AddService<engine::Prefs>(dir / "prefs.json");
    engine->AddService<engine::TweenManager>();
    engine->AddService<engine::AudioDevice>(engine::AudioDevice::Options{.enabled = false});
    engine->scenes().Register(0, "Menu", [this](engine::Scene& scene) {
      engine::Node& managers = scene.CreateNode("Managers");
      auto& sound = managers.CreateChild("Sound Manager").AddComponent<SoundManager>();
      sound.mixer = SoundBank::CreateMixer();
      sound.mixer->SetFloat("musicVol", -20.f);
      service = &managers.CreateChild("Rewarded Video").AddComponent<engine::LocalRewardedVideo>();
      service->config.videoSeconds = kVideo;
      // The last number is the daily cap: Daily_Reward pays 100 Stars once a day, which the cap
      // test uses up with one video.
      service->config.placements = {{"Daily_Reward", "Stars", 100, 1}, {"Continue", "Continue", 1, 0}};
      service->today = [this] { return day; };
      auto& ads = managers.CreateChild("Ad Manager").AddComponent<AdManager>();
      ads.desktopAdKey = desktopKey;
      ads.rewardedVideo = service;
    });
    engine->scenes().LoadSceneAsync(0);
    engine->Step(kFrame);  // loaded and awake
    engine->Step(kFrame);  // started
    // A failed ASSERT leaves just this function, so a test that calls Start() itself would run on
    // after it.
    ASSERT_NE(AdManager::instance, nullptr);
  }

  AdManager& ads() { return *AdManager::instance; }
  engine::Prefs& prefs() { return engine->Service<engine::Prefs>(); }
  float Level(const char* parameter) { return SoundManager::instance->mixer->GetFloat(parameter).value(); }
  AdManager::RewardCallback Collect() {
    return [this](const RewardedPlacement& r) { rewards.push_back(r); };
  }
  // Runs past the video, the hold on its last picture and a tenth of a second more, so the screen
  // has closed by itself.
  void Watch() { engine->Advance(kVideo + engine::RewardedVideoScreen::kEndHoldSeconds + .1f, kFrame); }
  // Presses close at .25 s of the .5 s video, before the reward is due, then gives the close one
  // frame to take effect. The screen must be up, as its pointer is not checked.
  void CloseEarly() {
    engine->Advance(kVideo / 2.f, kFrame);
    service->screen()->closeButton().onClick.Invoke();
    engine->Step(kFrame);
  }
};

TEST_F(AdManagerTest, AWatchedVideoIsSilentPaysOnceAndGivesTheSoundBack) {
  LogCapture log;
  ads().ShowRewardVideo(Collect(), "Daily_Reward", CountUnpaid());
  ASSERT_NE(service->screen(), nullptr);
  // No frame has run since the request, so the sound has to be silenced inside ShowRewardVideo
  // itself.
  EXPECT_EQ(Level("musicVol"), -80.f);
  EXPECT_EQ(Level("sfxVol"), -80.f);

  engine->Advance(kVideo + .05f, kFrame);  // the reward comes while the video is still up
  EXPECT_EQ(rewards, (std::vector<RewardedPlacement>{{"Daily_Reward", "Stars", 100}}));
  EXPECT_EQ(Level("musicVol"), -80.f);

  Watch();
  EXPECT_EQ(service->screen(), nullptr);
  // Closing after the reward neither pays a second time nor counts as unpaid.
  EXPECT_EQ(rewards.size(), 1u);
  EXPECT_EQ(Level("musicVol"), -20.f);  // no preference stored: the starting levels
  EXPECT_EQ(Level("sfxVol"), 0.f);
  EXPECT_TRUE(ads().successCallback);  // kept until the next request
  EXPECT_EQ(unpaid, 0);
  EXPECT_EQ(log.str(), "");
}

TEST_F(AdManagerTest, ClosedEarlyItPaysNothingAndTheSoundGoesBackToThePreferences) {
  struct Case {
    std::optional<int> musicOn, sfxOn;
    float music, sfx;
  };
  // A stored 1 gives −10 for music and 0 for effects, a stored 0 gives −80, and a missing key
  // leaves the starting level. The last row shows that one stored key does not affect the other
  // channel.
  const Case cases[] = {
      {std::nullopt, std::nullopt, -20.f, 0.f},
      {0, 1, -80.f, 0.f},
      {1, 0, -10.f, -80.f},
      {1, std::nullopt, -10.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "musicOn " << c.musicOn.value_or(-1) << ", sfxOn " << c.sfxOn.value_or(-1));
    // Cleared before the restart, because the keys of the previous case are still in the
    // preferences file and the new sound manager would start from them.
    prefs().DeleteAll();
    Start();
    // Stored after start, as a switch in the settings would, so the restore cannot
    // just put back what the mixer had before the video.
    if (c.musicOn) prefs().SetInt("musicOn", *c.musicOn);
    if (c.sfxOn) prefs().SetInt("sfxOn", *c.sfxOn);
    rewards.clear();
    unpaid = 0;
    ads().ShowRewardVideo(Collect(), "Continue", CountUnpaid());
    EXPECT_EQ(Level("musicVol"), -80.f);
    CloseEarly();
    // Time for another whole video, so a reward still on its way after the close would show up.
    engine->Advance(kVideo * 2.f, kFrame);
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(unpaid, 1);
    EXPECT_EQ(Level("musicVol"), c.music);
    EXPECT_EQ(Level("sfxVol"), c.sfx);
  }
}

TEST_F(AdManagerTest, ACappedPlacementShowsNothingUntilTheNextDayAndTheLatestRequestIsPaid) {
  ads().ShowRewardVideo(Collect(), "Daily_Reward");
  Watch();
  ASSERT_EQ(rewards.size(), 1u);

  int stale = 0;
  // The day's one reward is used up, so this request shows no video; its callback must not be paid
  // by the next request's video.
  ads().ShowRewardVideo([&](const RewardedPlacement&) { ++stale; }, "Daily_Reward", CountUnpaid());
  EXPECT_EQ(service->screen(), nullptr);
  EXPECT_EQ(unpaid, 0);  // no video, so nothing ended
  EXPECT_EQ(Level("musicVol"), -20.f);  // not silenced for a video that never came

  // A year_month_day has no day arithmetic, so the step goes through sys_days, which also carries
  // over the month's end: 30 June becomes 1 July.
  day = std::chrono::sys_days{day} + std::chrono::days{1};
  ads().ShowRewardVideo(Collect(), "Daily_Reward");
  ASSERT_NE(service->screen(), nullptr);
  Watch();
  EXPECT_EQ(stale, 0);  // replaced before it was ever paid
  EXPECT_EQ(rewards.size(), 2u);
}

TEST_F(AdManagerTest, AVideoThatCannotBeShownIsReportedAndLeavesTheSoundOn) {
  LogCapture log;
  // This name is in neither configured placement. Unlike a capped placement, an unknown one does
  // call the unpaid callback.
  ads().ShowRewardVideo(Collect(), "Double_Singel", CountUnpaid());
  EXPECT_NE(log.str().find("no rewarded video placement named \"Double_Singel\""), std::string::npos) << log.str();
  EXPECT_EQ(Level("musicVol"), -20.f);
  EXPECT_EQ(Level("sfxVol"), 0.f);
  engine->Advance(1.f, kFrame);
  EXPECT_TRUE(rewards.empty());
  EXPECT_EQ(unpaid, 1);  // the screen that asked is not left waiting
}

TEST_F(AdManagerTest, StartsTheServiceWithThisPlatformsKeyAndWithoutOneShowsNothing) {
  EXPECT_EQ(ads().adKey, desktopKey);
  ads().androidAdKey = "android-key";
  ads().iOSAdKey = "ios-key";
  EXPECT_EQ(ads().KeyFor("Android"), "android-key");
  EXPECT_EQ(ads().KeyFor("iOS"), "ios-key");
  // Names other than Android and iOS get the desktop key.
  EXPECT_EQ(ads().KeyFor("Linux"), desktopKey);
  EXPECT_EQ(ads().KeyFor("Windows"), desktopKey);

  // The capture has to be in place before Start(), since the message is logged while the scene
  // comes up.
  LogCapture log;
  desktopKey.clear();
  Start();
  EXPECT_NE(log.str().find("rewarded videos are off"), std::string::npos) << log.str();
  EXPECT_FALSE(service->IsRewardedVideoAvailable("Continue"));
  ads().ShowRewardVideo(Collect(), "Continue");
  EXPECT_EQ(service->screen(), nullptr);
  EXPECT_EQ(Level("musicVol"), -20.f);
}

// Reads the configuration file from the assets folder instead of the fixture's small one, so a
// placement renamed or dropped there fails here.
TEST(AdConfigTest, TheShippedConfigurationOffersEveryPlacementTheGameAsksFor) {
  const auto config = engine::RewardedVideoConfig::Load(AssetsDir() / engine::RewardedVideoConfig::kFileName);
  EXPECT_FALSE(config.applicationKeys.desktop.empty());
  EXPECT_FALSE(config.applicationKeys.android.empty());
  EXPECT_FALSE(config.applicationKeys.iOS.empty());
  for (const char* name : {"Continue", "Double_Single", "Double_Multi", "Reward_Locks", "Daily_Reward"}) {
    SCOPED_TRACE(name);
    const auto* placement = config.Find(name);
    ASSERT_NE(placement, nullptr);
    EXPECT_GT(placement->rewardAmount, 0);
  }
  EXPECT_EQ(config.Find("Daily_Reward")->dailyCap, 1);  // one daily reward a day
}

}  // namespace
}  // namespace SnapOpen

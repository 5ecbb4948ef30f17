// Rewarded videos for the whole game. One lives on the menu scene for the whole run and
// is reached through `AdManager::instance`.
//
// A screen that offers a reward names its placement and what the reward does:
//   AdManager::instance->ShowRewardVideo([](const auto& reward) { … }, "Daily_Reward");
// The callback runs once for each video watched to its end, with the placement's
// reward; it never runs when no video can be shown, when it is closed early or when it
// fails. A screen that must know when a video ended unpaid passes a second handler.
// Screens ask `rewardedVideo` themselves whether a placement is capped or has a
// video available, to decide whether to offer one.
//
// While a video plays the music and effects are silenced; afterwards they go back to
// the levels the sound preferences ("musicOn", "sfxOn") give, or, for a preference
// never stored, to the level the mixer had when this manager started. The video
// service's error texts all pass through ShowError.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/RewardedVideo.h"
#include "platform/core/Component.h"

namespace SnapOpen {

class AdManager : public engine::Component {
 public:
  using RewardCallback = std::function<void(const engine::RewardedPlacement&)>;

  static inline AdManager* instance = nullptr;

  // Set by the scene: the video service's application key of each platform, and the
  // service itself (not owned; it must outlive this manager).
  std::string androidAdKey;
  std::string iOSAdKey;
  std::string desktopAdKey;
  engine::RewardedVideo* rewardedVideo = nullptr;

  // The key of the platform the game runs on; set when the manager is created.
  std::string adKey;
  // The reward handler of the last request; kept after a reward until replaced.
  RewardCallback successCallback;

  // The key for a platform as SDL names it ("Android", "iOS"); the desktop key for any other.
  const std::string& KeyFor(std::string_view platform) const;

  // Stores `success`, then plays a video for `placement` if the service has one
  // available and the placement is not capped. `closedWithoutReward` runs when that
  // video closes without having paid or fails to show; nothing runs when no video was
  // available.
  void ShowRewardVideo(RewardCallback success, std::string_view placement,
                       std::function<void()> closedWithoutReward = {});

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Mixer levels to restore for a sound preference that was never stored.
  std::optional<float> musicStartDb_;
  std::optional<float> sfxStartDb_;

  void OnVideoOpened();
  void OnVideoClosed();
  void OnRewarded(const engine::RewardedPlacement& placement);
  void OnShowFailed(const std::string& error);
  void RestoreMixer();
  static void ShowError(const std::string& text);
};

}  // namespace SnapOpen

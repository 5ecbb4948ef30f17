// The desktop's rewarded-video service: videos are the game's own promotional clip,
// played on a RewardedVideoScreen under this component's node. A video watched to its
// end pays the placement's reward; closed early it pays nothing.
//
// Each placement may pay `dailyCap` rewards a day (none for a cap of 0). The rewards
// paid are counted in the engine's Prefs under "rewardedVideo.<placement>.day" (the
// day as YYYY-MM-DD) and "…count", so the cap holds across restarts and a new day, as
// `today` tells it, starts again from none. Without a Prefs service nothing is capped.
//
// A placement that is not configured is never capped and counts as available, so that
// showing it reports the mistake through `failed` instead of quietly doing nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/RewardedVideo.h"
#include "platform/ads/RewardedVideoConfig.h"
#include "platform/core/Component.h"

namespace SnapOpen::engine {

class RewardedVideoScreen;

class LocalRewardedVideo : public Component, public RewardedVideo {
 public:
  using DayClock = std::function<std::chrono::year_month_day()>;

  // Set by the scene.
  RewardedVideoConfig config;
  DayClock today = LocalToday;

  // The local calendar day now.
  static std::chrono::year_month_day LocalToday();
  // "2024-03-09": the same in every locale.
  static std::string DayText(std::chrono::year_month_day day);

  // Any key that is not empty will do.
  bool Init(std::string_view appKey) override;
  bool IsRewardedVideoAvailable(std::string_view placement) const override;
  bool IsPlacementCapped(std::string_view placement) const override;
  // Fails when not started, while a video is on screen, for a placement that is not
  // configured and for one that is capped.
  void ShowRewardedVideo(std::string_view placement, Callbacks callbacks) override;
  // Every configured placement plays the one clip of `config.videoSeconds`.
  std::optional<float> VideoSeconds(std::string_view placement) const override;

  int RewardsToday(std::string_view placement) const;
  // The screen of the video playing now, or null.
  RewardedVideoScreen* screen() const { return screenAlive_.expired() ? nullptr : screen_; }

 private:
  bool initialized_ = false;
  RewardedVideoScreen* screen_ = nullptr;
  std::weak_ptr<int> screenAlive_;  // a screen destroyed from outside counts as closed
  RewardedPlacement playing_;
  Callbacks callbacks_;

  void Reward();
  void Close();
  void CountReward(std::string_view placement);
};

}  // namespace SnapOpen::engine

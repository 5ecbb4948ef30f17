// What the game needs from a rewarded-video service: start it with the application
// key, ask whether a placement can show a video now or has reached its cap, and show
// one. The service answers through the callbacks of each show, on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace SnapOpen::engine {

// What the service reports with a reward: the placement and what it pays.
struct RewardedPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;

  bool operator==(const RewardedPlacement&) const = default;
};

class RewardedVideo {
 public:
  // A shown video raises `opened`, then `rewarded` only when it was watched to the end,
  // then `closed`. A video that cannot be shown raises `failed` alone, with a
  // description of why. Any of them may be left empty.
  struct Callbacks {
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const RewardedPlacement&)> rewarded;
    std::function<void(const std::string& error)> failed;
  };

  virtual ~RewardedVideo() = default;

  // False when the service cannot start with this key; no video is available then.
  virtual bool Init(std::string_view appKey) = 0;
  // Whether a video for the placement could be shown now: started, none on screen and
  // the placement not capped.
  virtual bool IsRewardedVideoAvailable(std::string_view placement) const = 0;
  // Whether the placement has paid as many rewards today as it may.
  virtual bool IsPlacementCapped(std::string_view placement) const = 0;
  virtual void ShowRewardedVideo(std::string_view placement, Callbacks callbacks) = 0;
  // How long a video of the placement plays, for an offer to say; none when unknown.
  virtual std::optional<float> VideoSeconds(std::string_view) const { return std::nullopt; }
};

}  // namespace SnapOpen::engine

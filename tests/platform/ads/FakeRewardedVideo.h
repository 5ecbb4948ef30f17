// A rewarded-video service whose videos the test finishes or closes, and whose
// placements it can cap.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/RewardedVideo.h"

namespace SnapOpen::testing {

class FakeRewardedVideo : public engine::RewardedVideo {
 public:
  bool available = true;
  bool capped = false;
  std::optional<Callbacks> showing;
  std::string placement;
  int shown = 0;

  bool Init(std::string_view) override { return true; }
  bool IsRewardedVideoAvailable(std::string_view) const override { return available && !showing; }
  bool IsPlacementCapped(std::string_view) const override { return capped; }
  void ShowRewardedVideo(std::string_view name, Callbacks callbacks) override {
    placement = name;
    ++shown;
    if (callbacks.opened) callbacks.opened();
    showing = std::move(callbacks);
  }
  // The video ends: watched to the end (`rewarded`) or closed early.
  void Finish(bool rewarded) {
    auto callbacks = std::move(*showing);
    showing.reset();
    if (rewarded && callbacks.rewarded) callbacks.rewarded({placement, "pick", 1});
    if (callbacks.closed) callbacks.closed();
  }
};

}  // namespace SnapOpen::testing

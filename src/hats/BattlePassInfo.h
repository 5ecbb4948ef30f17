// The battle pass as the backend's title data "currentBattlePass" holds it: a title,
// a week number and the tiers in display order, each with the prize lock its reveal
// shows, the backend item id of its hat ("name_hat_level") and its price in gems.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SnapOpen {

struct BattlePassInfo {
  struct BattleLock {
    int lockNum = 0;
    std::string itemId;
    int price = 0;
  };

  static constexpr std::string_view kTitleDataKey = "currentBattlePass";

  std::string title;
  int week = 0;
  std::vector<BattleLock> locks;

  // A missing key keeps its default and unknown keys are ignored; text that is not a
  // JSON object, or a field of the wrong type, gives none.
  static std::optional<BattlePassInfo> FromJson(std::string_view text);
};

}  // namespace SnapOpen

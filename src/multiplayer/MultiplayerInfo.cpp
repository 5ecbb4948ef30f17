#include "multiplayer/MultiplayerInfo.h"

#include "rules/PayoutTable.h"

namespace SnapOpen {

std::optional<MultiplayerInfo::LeaderboardPayout> MultiplayerInfo::PayoutFor(int placing) const {
  for (const auto& row : payouts)
    if (placing >= row.positions.x && placing <= row.positions.y) return row;
  return std::nullopt;
}

MultiplayerInfo::LeaderboardPayout MultiplayerInfo::GetPayout(int position) const {
  if (auto row = PayoutFor(position)) return *row;
  return payouts.empty() ? LeaderboardPayout{} : payouts.back();
}

MultiplayerInfo MultiplayerInfo::FromJson(const nlohmann::json& record) {
  const auto table = rules::PayoutTable::Parse(record);
  MultiplayerInfo info;
  info.maxPlayersPerRoom = static_cast<std::uint8_t>(table.maxPlayersPerRoom);
  for (const auto& row : table.rows) info.payouts.push_back({{row.first, row.last}, row.points, row.gems});
  return info;
}

MultiplayerInfo MultiplayerInfo::Default() {
  MultiplayerInfo info;
  info.payouts = {{{1, 1}, 100, 50}, {{2, 2}, 70, 30}, {{3, 3}, 50, 20}, {{4, 5}, 30, 10}, {{6, 10}, 10, 5}};
  return info;
}

}  // namespace SnapOpen

/*
 * Looks up what a placing pays and obtains the payout table from a record, the device or the
 * bundled assets. Every table goes through FromJson, whose exceptions are caught by the callers
 * here and turned into a fallback: the kept text first, then the bundled file, then an empty
 * table.
 */
#include "multiplayer/MultiplayerInfo.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/AssetsDir.h"
#include "player/PlayerPrefsMethods.h"
#include "rules/PayoutTable.h"

namespace SnapOpen {

std::optional<MultiplayerInfo::LeaderboardPayout> MultiplayerInfo::PayoutFor(int placing) const {
  // Both ends count, and the first matching row wins if rows overlap.
  for (const auto& row : payouts)
    if (placing >= row.positions.x && placing <= row.positions.y) return row;
  return std::nullopt;
}

MultiplayerInfo::LeaderboardPayout MultiplayerInfo::GetPayout(int position) const {
  if (auto row = PayoutFor(position)) return *row;
  // Placings outside every row get the last row; an empty table gives a payout of zero points and
  // gems.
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
  const auto path = AssetsDir() / "title-data" / "multiplayerInfo.json";
  std::ifstream in(path);
  try {
    // A missing file also lands in the catch below, because parsing an unopened stream throws.
    return FromJson(nlohmann::json::parse(in));
  } catch (const std::exception& e) {
    spdlog::error("the match rules {} cannot be read ({}); matches pay nothing until the backend's arrive",
                  path.string(), e.what());
    return MultiplayerInfo{};
  }
}

MultiplayerInfo MultiplayerInfo::LastGood() {
  MultiplayerInfo info;
  const std::string kept = PlayerPrefsMethods::PrefsGet(kPrefKey, std::string()).Get<std::string>();
  if (!kept.empty() && KeepIfGood(kept, &info)) return info;
  return Default();
}

bool MultiplayerInfo::KeepIfGood(const std::string& text, MultiplayerInfo* read) {
  try {
    MultiplayerInfo info = FromJson(nlohmann::json::parse(text));
    // Stored only once the text has parsed, so a bad record leaves the previous one in place.
    PlayerPrefsMethods::PrefSet(kPrefKey, text);
    if (read) *read = std::move(info);
    return true;
  } catch (const std::exception& e) {
    spdlog::warn("{}; keeping the last good match rules", e.what());
    return false;
  }
}

}  // namespace SnapOpen

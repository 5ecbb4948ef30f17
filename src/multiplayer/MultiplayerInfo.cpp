#include "multiplayer/MultiplayerInfo.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/AssetsDir.h"
#include "player/PlayerPrefsMethods.h"

namespace SnapOpen {

namespace {
int IntField(const nlohmann::json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer())
    throw std::invalid_argument(where + ": \"" + key + "\" must be a whole number");
  return it->get<int>();
}
}  // namespace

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
  if (!record.is_object()) throw std::invalid_argument("multiplayerInfo must be an object");
  MultiplayerInfo info;
  const int size = IntField(record, "maxPlayersPerRoom", "multiplayerInfo");
  if (size < 1 || size > 255) throw std::invalid_argument("multiplayerInfo: \"maxPlayersPerRoom\" must be 1 to 255");
  info.maxPlayersPerRoom = static_cast<std::uint8_t>(size);
  auto rows = record.find("payouts");
  if (rows == record.end() || !rows->is_array()) throw std::invalid_argument("multiplayerInfo: \"payouts\" must be a list");
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto& row = (*rows)[i];
    const std::string where = "multiplayerInfo payouts[" + std::to_string(i) + "]";
    if (!row.is_object()) throw std::invalid_argument(where + " must be an object");
    auto positions = row.find("positions");
    if (positions == row.end() || !positions->is_object()) throw std::invalid_argument(where + ": \"positions\" must be an object");
    LeaderboardPayout payout;
    payout.positions.x = IntField(*positions, "x", where + ".positions");
    payout.positions.y = IntField(*positions, "y", where + ".positions");
    payout.pointPayout = IntField(row, "pointPayout", where);
    payout.gemPayout = IntField(row, "gemPayout", where);
    info.payouts.push_back(payout);
  }
  return info;
}

MultiplayerInfo MultiplayerInfo::Default() {
  const auto path = AssetsDir() / "title-data" / "multiplayerInfo.json";
  std::ifstream in(path);
  try {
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
    if (info.payouts.empty()) throw std::invalid_argument("multiplayerInfo: \"payouts\" is empty");
    PlayerPrefsMethods::PrefSet(kPrefKey, text);
    if (read) *read = std::move(info);
    return true;
  } catch (const std::exception& e) {
    spdlog::warn("{}; keeping the last good match rules", e.what());
    return false;
  }
}

}  // namespace SnapOpen

/*
 * Turns the JSON settings for rewarded videos into a checked RewardedVideoConfig, or throws at the
 * first broken rule. Load reads the file and hands its text to FromJson, which checks the root
 * object, then the keys, the video length and the placements in turn. The readers share one
 * pattern: an absent field yields the caller's fallback, a wrong type throws, and `where` carries
 * the position into the message.
 */
#include "platform/ads/RewardedVideoConfig.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace SnapOpen::engine {

namespace {

using nlohmann::json;

// Fields are checked by name so that a misspelt one is reported, not silently dropped.
void RejectUnknown(const json& object, std::initializer_list<std::string_view> known, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool listed = false;
    for (std::string_view name : known) listed = listed || key == name;
    if (!listed) throw RewardedVideoConfigError(where + ": unknown field \"" + key + "\"");
  }
}

std::string ReadString(const json& object, const char* key, std::string fallback, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_string()) throw RewardedVideoConfigError(where + ": \"" + key + "\" must be a string");
  return it->get<std::string>();
}

int ReadCount(const json& object, const char* key, int fallback, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  // The integer test comes first, so 2.0 or "5" is refused before any conversion. Comparing as
  // long long lets 3000000000 be seen as too large instead of wrapping, and the ceiling keeps the
  // final conversion within a 32-bit int.
  if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1'000'000'000)
    throw RewardedVideoConfigError(where + ": \"" + key + "\" must be a whole number from 0");
  return it->get<int>();
}

RewardedVideoConfig::Placement ReadPlacement(const json& entry, const std::string& where) {
  if (!entry.is_object()) throw RewardedVideoConfigError(where + ": each placement must be an object");
  RejectUnknown(entry, {"name", "rewardName", "rewardAmount", "dailyCap"}, where);
  // The reward and cap fields fall back to the struct's own defaults, so those values are set in
  // one place. An absent name and an empty one both arrive as an empty string and fail the same
  // test.
  RewardedVideoConfig::Placement placement;
  placement.name = ReadString(entry, "name", "", where);
  if (placement.name.empty()) throw RewardedVideoConfigError(where + ": a placement needs a \"name\"");
  placement.rewardName = ReadString(entry, "rewardName", placement.rewardName, where);
  placement.rewardAmount = ReadCount(entry, "rewardAmount", placement.rewardAmount, where);
  placement.dailyCap = ReadCount(entry, "dailyCap", placement.dailyCap, where);
  return placement;
}

}  // namespace

// The pointer refers into `placements`, so it must not be kept once that vector changes or the
// config is gone.
const RewardedVideoConfig::Placement* RewardedVideoConfig::Find(std::string_view name) const {
  for (const Placement& placement : placements)
    if (placement.name == name) return &placement;
  return nullptr;
}

RewardedVideoConfig RewardedVideoConfig::FromJson(std::string_view text, const std::string& origin) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which is then
  // reported as this config's own error type with the origin named.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) throw RewardedVideoConfigError(origin + ": not valid JSON");
  if (!root.is_object()) throw RewardedVideoConfigError(origin + ": the top level must be an object");
  RejectUnknown(root, {"applicationKeys", "videoSeconds", "placements"}, origin);

  RewardedVideoConfig config;
  if (auto keys = root.find("applicationKeys"); keys != root.end()) {
    const std::string where = origin + ": applicationKeys";
    if (!keys->is_object()) throw RewardedVideoConfigError(where + " must be an object");
    RejectUnknown(*keys, {"android", "ios", "desktop"}, where);
    config.applicationKeys.android = ReadString(*keys, "android", "", where);
    config.applicationKeys.iOS = ReadString(*keys, "ios", "", where);
    config.applicationKeys.desktop = ReadString(*keys, "desktop", "", where);
  }
  if (auto seconds = root.find("videoSeconds"); seconds != root.end()) {
    if (!seconds->is_number() || !std::isfinite(seconds->get<double>()) || seconds->get<double>() <= 0.0)
      throw RewardedVideoConfigError(origin + ": \"videoSeconds\" must be a number above 0");
    config.videoSeconds = seconds->get<float>();
  }
  if (auto list = root.find("placements"); list != root.end()) {
    if (!list->is_array()) throw RewardedVideoConfigError(origin + ": \"placements\" must be an array");
    // Names are compared exactly, so "Bonus" and "bonus" can both be listed. The set keeps its own
    // copy of each name, which leaves the placement free to be moved afterwards.
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
      Placement placement = ReadPlacement((*list)[i], origin + ": placement " + std::to_string(i));
      if (!seen.insert(placement.name).second)
        throw RewardedVideoConfigError(origin + ": placement \"" + placement.name + "\" is listed twice");
      config.placements.push_back(std::move(placement));
    }
  }
  return config;
}

// An empty file opens normally and then fails in FromJson as invalid JSON, under the same file
// name.
RewardedVideoConfig RewardedVideoConfig::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RewardedVideoConfigError(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), file.string());
}

}  // namespace SnapOpen::engine

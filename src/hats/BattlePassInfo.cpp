/*
 * Parses the battle pass all or nothing: Read copies one field and reports a wrong type, and the
 * first such report makes FromJson return none rather than a partly filled pass.
 */
#include "hats/BattlePassInfo.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace SnapOpen {

namespace {

template <class T>
bool Read(const nlohmann::json& object, const char* key, T& out) {
  const auto it = object.find(key);
  // An absent or null field counts as success and leaves the default in `out`.
  if (it == object.end() || it->is_null()) return true;
  try {
    if constexpr (std::is_same_v<T, int>) {
      if (!it->is_number_integer()) return false;
      // Read wide so that the range is checked before narrowing: 3000000000 is refused, not
      // wrapped.
      const auto value = it->get<long long>();
      if (value < INT32_MIN || value > INT32_MAX) return false;
      out = static_cast<int>(value);
    } else {
      if (!it->is_string()) return false;
      out = it->get<std::string>();
    }
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

}  // namespace

std::optional<BattlePassInfo> BattlePassInfo::FromJson(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which fails the object test
  // below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  BattlePassInfo info;
  if (!Read(json, "title", info.title) || !Read(json, "week", info.week)) return std::nullopt;
  if (const auto locks = json.find("locks"); locks != json.end() && !locks->is_null()) {
    if (!locks->is_array()) return std::nullopt;
    for (const auto& entry : *locks) {
      if (!entry.is_object()) return std::nullopt;
      BattleLock lock;
      if (!Read(entry, "lockNum", lock.lockNum) || !Read(entry, "itemId", lock.itemId) ||
          !Read(entry, "price", lock.price))
        return std::nullopt;
      info.locks.push_back(std::move(lock));
    }
  }
  return info;
}

}  // namespace SnapOpen

// An array wrapped in a record with the one member `values`, so it converts to and
// from JSON as `{"values":[1,1,1,1,1]}`: how the level counters are stored.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SnapOpen {

template <class T>
struct SerializableArray {
  std::vector<T> values;

  bool operator==(const SerializableArray&) const = default;

  // Compact, without spaces.
  std::string ToJson() const { return nlohmann::json{{"values", values}}.dump(); }
  // None for text that is not such a record.
  static std::optional<SerializableArray> FromJson(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("values") || !json["values"].is_array()) return std::nullopt;
    try {
      return SerializableArray{json["values"].template get<std::vector<T>>()};
    } catch (const nlohmann::json::exception&) {
      return std::nullopt;
    }
  }
};

}  // namespace SnapOpen

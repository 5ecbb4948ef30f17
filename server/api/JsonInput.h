// Reads request bodies and their fields with the checks every route shares; any
// malformed body, wrong type or missing field becomes a 400 that names the field.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace SnapOpen::server {

class JsonInput {
 public:
  static nlohmann::json ParseObject(const std::string& body);

  static const nlohmann::json& Field(const nlohmann::json& object, std::string_view name);
  static std::string String(const nlohmann::json& object, std::string_view name, std::size_t maxBytes);
  static std::int64_t Integer(const nlohmann::json& object, std::string_view name, std::int64_t min,
                              std::int64_t max);
  static bool Boolean(const nlohmann::json& object, std::string_view name);
  static const nlohmann::json& Array(const nlohmann::json& object, std::string_view name, std::size_t minItems,
                                     std::size_t maxItems);
  static const nlohmann::json& Object(const nlohmann::json& object, std::string_view name);

  // A name of [A-Za-z0-9_.-], 1 to maxBytes long: ids, keys, statistic names.
  static bool IsIdentifier(std::string_view text, std::size_t maxBytes);
  // Characters in UTF-8 text, or -1 when it holds a control character.
  static long PrintableLength(std::string_view utf8);
};

}  // namespace SnapOpen::server

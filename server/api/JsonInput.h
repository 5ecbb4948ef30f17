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
  // Refuses a body nesting arrays and objects deeper than kMaxDepth before parsing
  // it, so no later step (hashing, storing) recurses without bound.
  static nlohmann::json ParseObject(const std::string& body);
  static constexpr int kMaxDepth = 64;
  // Deepest nesting of arrays and objects in JSON text, counted without parsing it;
  // stops counting once past `limit`.
  static int NestingDepth(std::string_view text, int limit);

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
  // Characters in UTF-8 text, or -1 when it is not valid UTF-8 or holds a control
  // character, a byte-order mark, a tag character or a noncharacter.
  static long PrintableLength(std::string_view utf8);
  // True when printable text also shows something: at least one visible character,
  // and no letter carrying more than kMaxMarksPerLetter combining marks.
  static bool IsLegible(std::string_view utf8);
  // The code points of valid UTF-8 text; empty when it is not valid.
  static std::u32string CodePoints(std::string_view utf8);
  static constexpr int kMaxMarksPerLetter = 4;
};

}  // namespace SnapOpen::server

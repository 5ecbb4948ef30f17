/*
 * Checks request bodies and text before the rest of the server uses them. ParseObject bounds the
 * nesting, parses and insists on an object; the typed readers then go through Field, so a missing
 * or null value is refused in one place, and their failures are thrown as BadRequest. The text
 * checks share one strict UTF-8 decoder that hands each code point to a callback, and differ only
 * in what the callback decides.
 */
#include "api/JsonInput.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "api/ApiError.h"

namespace SnapOpen::server {

namespace {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

// Counts brackets in one pass without parsing. It stops once the limit is passed, so the result is
// exact up to `limit` and limit + 1 for anything deeper: "[[[[" with limit 2 gives 3. Whether
// brackets match in kind is left to the parser.
int JsonInput::NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so an escaped quote does not end the string and brackets
      // after it are not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // Stray closers can take this below zero; ParseObject then refuses such text when it parses
      // it.
      --depth;
    }
  }
  return deepest;
}

namespace {

// Calls `visit(code)` for each code point of UTF-8 text while it returns true; false
// when the text is not valid UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included) or a visit said no.
template <class F>
bool EachCodePoint(std::string_view utf8, F&& visit) {
  // Indexed by sequence length: the smallest code point that needs that many bytes. The bytes C0
  // 80 decode to 0 with length 2, below 0x80, and are refused as overlong.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = 0;
    std::size_t length = 1;
    // The lead byte's top bits give the length and its low bits start the value. A continuation
    // byte in this place matches no pattern and ends in the refusal.
    if (lead < 0x80) code = lead;
    else if ((lead >> 5) == 0x6) code = lead & 0x1f, length = 2;
    else if ((lead >> 4) == 0xe) code = lead & 0x0f, length = 3;
    else if ((lead >> 3) == 0x1e) code = lead & 0x07, length = 4;
    else return false;
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + length > utf8.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next >> 6) != 0x2) return false;
      // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 gives 0xE9.
      code = (code << 6) | (next & 0x3f);
    }
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    if (!visit(code)) return false;
    i += length;
  }
  return true;
}

bool InRanges(std::uint32_t code, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
  for (const auto& [first, last] : ranges)
    if (code >= first && code <= last) return true;
  return false;
}

// Marks drawn on the letter before them.
bool IsCombiningMark(std::uint32_t code) {
  return InRanges(code, {{0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd}, {0x0610, 0x061a}, {0x064b, 0x065f},
                         {0x06d6, 0x06dc}, {0x06df, 0x06e4}, {0x08d3, 0x08ff}, {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff},
                         {0x20d0, 0x20ff}, {0xfe20, 0xfe2f}});
}

// Spaces, fillers, joiners and selectors: characters that draw nothing of their own.
bool IsBlank(std::uint32_t code) {
  return InRanges(code, {{0x0020, 0x0020}, {0x00a0, 0x00a0}, {0x00ad, 0x00ad}, {0x034f, 0x034f}, {0x061c, 0x061c},
                         {0x115f, 0x1160}, {0x1680, 0x1680}, {0x17b4, 0x17b5}, {0x180b, 0x180f}, {0x2000, 0x200f},
                         {0x202f, 0x202f}, {0x205f, 0x206f}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164},
                         {0xfe00, 0xfe0f}, {0xffa0, 0xffa0}, {0x1d173, 0x1d17a}, {0xe0100, 0xe01ef}});
}

// The last test masks off the plane and the lowest bit, so it catches the final two code points of
// each plane, such as U+FFFE and U+1FFFF. Joiners like U+200D pass here; IsLegible is what treats
// them as blank.
bool IsPrintable(std::uint32_t code) {
  // C0 and C1 controls, DEL, line and paragraph separators, bidi overrides
  if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029 ||
      (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069))
    return false;
  // byte-order mark, tag characters, noncharacters
  return code != 0xfeff && !(code >= 0xe0000 && code <= 0xe007f) && !(code >= 0xfdd0 && code <= 0xfdef) &&
         (code & 0xfffe) != 0xfffe;
}

}  // namespace

// The depth is measured on the raw text first, so an overly nested body is refused before the
// parser builds anything from it.
nlohmann::json JsonInput::ParseObject(const std::string& body) {
  if (NestingDepth(body, kMaxDepth) > kMaxDepth)
    throw ApiError::BadRequest("the request body nests lists and objects deeper than " + std::to_string(kMaxDepth) +
                               " levels");
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) throw ApiError::BadRequest("the request body is not valid JSON");
  if (!value.is_object()) throw ApiError::BadRequest("the request body must be a JSON object");
  return value;
}

// Returns a reference into `object`, which must outlive its use. An explicit null is treated like
// an absent field, so the typed readers never see one.
const nlohmann::json& JsonInput::Field(const nlohmann::json& object, std::string_view name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) throw ApiError::BadRequest("the field " + Quoted(name) + " is missing");
  return *it;
}

std::string JsonInput::String(const nlohmann::json& object, std::string_view name, std::size_t maxBytes) {
  const auto& value = Field(object, name);
  if (!value.is_string()) throw ApiError::BadRequest("the field " + Quoted(name) + " must be a string");
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) throw ApiError::BadRequest("the field " + Quoted(name) + " must not be empty");
  // The limit counts bytes, not characters: sixteen two-byte letters take 32.
  if (text.size() > maxBytes)
    throw ApiError::BadRequest("the field " + Quoted(name) + " is longer than " + std::to_string(maxBytes) +
                               " bytes");
  return text;
}

// Both bounds are allowed values. A number written as 1.0 is parsed as floating point and refused,
// even though it is whole.
std::int64_t JsonInput::Integer(const nlohmann::json& object, std::string_view name, std::int64_t min,
                                std::int64_t max) {
  const auto& value = Field(object, name);
  if (!value.is_number_integer()) throw ApiError::BadRequest("the field " + Quoted(name) + " must be an integer");
  // Values above INT64_MAX are held as unsigned and would turn negative when converted:
  // 9223372036854775808 would become the lowest int64. Clamping keeps them at the top end, where
  // any smaller `max` refuses them.
  const bool huge = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
  const std::int64_t number = huge ? INT64_MAX : value.get<std::int64_t>();
  if (number < min || number > max)
    throw ApiError::BadRequest("the field " + Quoted(name) + " must be between " + std::to_string(min) + " and " +
                               std::to_string(max));
  return number;
}

bool JsonInput::Boolean(const nlohmann::json& object, std::string_view name) {
  const auto& value = Field(object, name);
  if (!value.is_boolean()) throw ApiError::BadRequest("the field " + Quoted(name) + " must be true or false");
  return value.get<bool>();
}

// Checks only the list and its length, both bounds included; the type of each entry is left to the
// caller.
const nlohmann::json& JsonInput::Array(const nlohmann::json& object, std::string_view name, std::size_t minItems,
                                       std::size_t maxItems) {
  const auto& value = Field(object, name);
  if (!value.is_array()) throw ApiError::BadRequest("the field " + Quoted(name) + " must be a list");
  if (value.size() < minItems || value.size() > maxItems)
    throw ApiError::BadRequest("the list " + Quoted(name) + " must hold " + std::to_string(minItems) + " to " +
                               std::to_string(maxItems) + " entries");
  return value;
}

const nlohmann::json& JsonInput::Object(const nlohmann::json& object, std::string_view name) {
  const auto& value = Field(object, name);
  if (!value.is_object()) throw ApiError::BadRequest("the field " + Quoted(name) + " must be an object");
  return value;
}

bool JsonInput::IsIdentifier(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  // Reading bytes as unsigned keeps those from 0x80 up non-negative, which std::isalnum requires.
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '_' && c != '.' && c != '-') return false;
  return true;
}

// Counts code points, not drawn characters: "e" followed by a combining accent is 2. Empty text
// gives 0, while -1 means invalid UTF-8 or a character that IsPrintable rejects.
long JsonInput::PrintableLength(std::string_view utf8) {
  long characters = 0;
  const bool printable = EachCodePoint(utf8, [&](std::uint32_t code) {
    ++characters;
    return IsPrintable(code);
  });
  return printable ? characters : -1;
}

// Needs valid UTF-8 with at least one code point that is neither blank nor a mark, so empty text
// and marks alone fail. `visible` is tested after the scan because the callback sets it.
bool JsonInput::IsLegible(std::string_view utf8) {
  bool visible = false;
  int marks = 0;
  return EachCodePoint(utf8, [&](std::uint32_t code) {
           // Going over the limit ends the scan with false. Marks before the first letter count
           // too, since only a visible character resets the counter.
           if (IsCombiningMark(code)) return ++marks <= kMaxMarksPerLetter;
           // a blank between marks keeps stacking them on the same letter
           if (!IsBlank(code)) visible = true, marks = 0;
           return true;
         }) &&
         visible;
}

// Invalid text gives an empty result, the same as empty input, so a caller that must tell them
// apart has to check the text first. Clearing drops the code points decoded before the bad byte.
std::u32string JsonInput::CodePoints(std::string_view utf8) {
  std::u32string codes;
  if (!EachCodePoint(utf8, [&](std::uint32_t code) {
        codes.push_back(static_cast<char32_t>(code));
        return true;
      }))
    codes.clear();
  return codes;
}

}  // namespace SnapOpen::server

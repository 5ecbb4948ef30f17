#include "api/JsonInput.h"

#include "api/ApiError.h"

namespace SnapOpen::server {

namespace {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

nlohmann::json JsonInput::ParseObject(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) throw ApiError::BadRequest("the request body is not valid JSON");
  if (!value.is_object()) throw ApiError::BadRequest("the request body must be a JSON object");
  return value;
}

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
  if (text.size() > maxBytes)
    throw ApiError::BadRequest("the field " + Quoted(name) + " is longer than " + std::to_string(maxBytes) +
                               " bytes");
  return text;
}

std::int64_t JsonInput::Integer(const nlohmann::json& object, std::string_view name, std::int64_t min,
                                std::int64_t max) {
  const auto& value = Field(object, name);
  if (!value.is_number_integer()) throw ApiError::BadRequest("the field " + Quoted(name) + " must be an integer");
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
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '_' && c != '.' && c != '-') return false;
  return true;
}

long JsonInput::PrintableLength(std::string_view utf8) {
  long characters = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = 0;
    std::size_t length = 1;
    if (lead < 0x80) code = lead;
    else if ((lead >> 5) == 0x6) code = lead & 0x1f, length = 2;
    else if ((lead >> 4) == 0xe) code = lead & 0x0f, length = 3;
    else if ((lead >> 3) == 0x1e) code = lead & 0x07, length = 4;
    else return -1;
    if (i + length > utf8.size()) return -1;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next >> 6) != 0x2) return -1;
      code = (code << 6) | (next & 0x3f);
    }
    // C0 and C1 controls, DEL, line and paragraph separators, bidi overrides
    if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029 ||
        (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069))
      return -1;
    ++characters;
    i += length;
  }
  return characters;
}

}  // namespace SnapOpen::server

/*
 * Reads ids and ops from room messages, encodes answers as frames, and checks, merges and compares
 * property tables. The functions share no state, and bad input comes back as a result such as
 * kBadId, an empty op or false.
 */
#include "rooms/RoomProtocol.h"

#include "api/JsonInput.h"

namespace SnapOpen::server {

std::int64_t RoomProtocol::RequestId(const nlohmann::json& message) {
  if (!message.is_object()) return kNoId;
  const auto it = message.find("id");
  if (it == message.end()) return kNoId;
  // Unsigned values are tested first: 2^63 read as a signed number would turn negative instead of
  // being compared with the limit.
  if (it->is_number_unsigned()) {
    const auto id = it->get<std::uint64_t>();
    return id <= static_cast<std::uint64_t>(kMaxRequestId) ? static_cast<std::int64_t>(id) : kBadId;
  }
  if (!it->is_number_integer()) return kBadId;
  const auto id = it->get<std::int64_t>();
  return id >= 0 && id <= kMaxRequestId ? id : kBadId;
}

std::string RoomProtocol::Op(const nlohmann::json& message) {
  if (!message.is_object()) return "";
  const auto it = message.find("op");
  return it != message.end() && it->is_string() ? it->get<std::string>() : "";
}

RoomFrame RoomProtocol::Encode(const nlohmann::json& message) {
  // The replace handler writes U+FFFD where a string holds invalid UTF-8; the default handler
  // would throw from dump().
  return std::make_shared<const std::string>(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

RoomFrame RoomProtocol::Error(std::int64_t id, std::string_view forOp, std::string_view code, std::string_view text) {
  nlohmann::json message = {{"op", "error"}, {"code", code}, {"message", text}};
  if (!forOp.empty()) message["for"] = forOp;
  if (id >= 0) message["re"] = id;
  return Encode(message);
}

bool RoomProtocol::ValidRoomName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameBytes && JsonInput::PrintableLength(name) > 0;
}

bool RoomProtocol::ValidProperties(const nlohmann::json& table) {
  if (!table.is_object()) return false;
  for (const auto& [key, value] : table.items())
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
  return true;
}

void RoomProtocol::Merge(nlohmann::json& table, const nlohmann::json& changes) {
  if (!table.is_object()) table = nlohmann::json::object();
  // Merging is one level deep: {"a":1,"b":{"c":2}} changed by {"a":null,"b":{"d":3}} becomes
  // {"b":{"d":3}}.
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null())
      table.erase(key);
    else
      table[key] = value;
  }
}

bool RoomProtocol::Matches(const nlohmann::json& table, const nlohmann::json& expected) {
  for (const auto& [key, value] : expected.items()) {
    const auto it = table.find(key);
    // A null in `expected` fails on a key that is present, even one stored as null; other values
    // fail on a missing key or a different value.
    if (value.is_null() ? it != table.end() : it == table.end() || *it != value) return false;
  }
  return true;
}

std::size_t RoomProtocol::EncodedSize(const nlohmann::json& value) {
  // Uses the dump settings of Encode(), so the result is the byte count of that value's frame.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
}

}  // namespace SnapOpen::server

// The room service's wire format: JSON text frames, one object each with an "op".
// docs/rooms-protocol.md is the description clients are written from; the names here
// are the ones it uses.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace SnapOpen::server {

// One encoded frame, shared by every socket it is sent to.
using RoomFrame = std::shared_ptr<const std::string>;

class RoomProtocol {
 public:
  static constexpr int kVersion = 1;
  static constexpr std::string_view kSubprotocol = "snapopen-rooms.v1";
  static constexpr std::string_view kPath = "/rooms";
  static constexpr std::size_t kMaxNameBytes = 64;      // room names
  static constexpr std::size_t kMaxKeyBytes = 64;       // property keys, remote-call names
  static constexpr std::size_t kMaxRpcArgs = 16;
  // Lists and objects nest at most this deep; deeper frames are refused unparsed.
  static constexpr int kMaxDepth = 64;
  // Ids run to 2^53-1, the largest whole number every JSON client holds exactly.
  static constexpr std::int64_t kMaxRequestId = (std::int64_t{1} << 53) - 1;
  static constexpr std::int64_t kNoId = -1;
  static constexpr std::int64_t kBadId = -2;

  // A request's id ("id"): kNoId when it has none, kBadId when it is not a whole
  // number from 0 to kMaxRequestId.
  static std::int64_t RequestId(const nlohmann::json& message);
  // A message's "op" when it is a string, else "".
  static std::string Op(const nlohmann::json& message);
  static RoomFrame Encode(const nlohmann::json& message);
  // {"op":"error","re":id,"for":op,"code":code,"message":text}; "re" only when id >= 0.
  static RoomFrame Error(std::int64_t id, std::string_view forOp, std::string_view code, std::string_view text);

  // Room names: 1 to 64 bytes of UTF-8 without control characters.
  static bool ValidRoomName(std::string_view name);
  // A property table: an object whose keys are 1 to 64 bytes. Null values remove keys.
  static bool ValidProperties(const nlohmann::json& table);
  // Applies `changes` to `table` (null removes a key).
  static void Merge(nlohmann::json& table, const nlohmann::json& changes);
  // Whether every key of `expected` has that value in `table` (null: the key is absent).
  static bool Matches(const nlohmann::json& table, const nlohmann::json& expected);
  static std::size_t EncodedSize(const nlohmann::json& value);
};

}  // namespace SnapOpen::server

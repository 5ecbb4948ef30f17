// What the room-service client knows of a room and its players.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace SnapOpen::engine {

struct RoomPlayer {
  int actorNumber = 0;
  std::string nickName;
  nlohmann::json customProperties = nlohmann::json::object();
};

struct RoomOptions {
  bool isVisible = true;
  bool isOpen = true;
  int maxPlayers = 10;
  nlohmann::json customRoomProperties = nlohmann::json::object();
};

struct RoomState {
  std::string name;
  bool isOpen = true;
  bool isVisible = true;
  int maxPlayers = 0;
  int masterClientId = 0;
  double clockBase = 0;  // the service's clock when the room opened
  nlohmann::json customProperties = nlohmann::json::object();
  std::map<int, RoomPlayer> players;  // by actor number, in joining order

  int playerCount() const { return static_cast<int>(players.size()); }
};

// The room service's callbacks, on the main thread, in the order the service sent
// them. Override what you need.
class RoomCallbacks {
 public:
  virtual ~RoomCallbacks() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(const std::string& /*cause*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnCreateRoomFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRoomFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  // The held place could not be taken back (`not_a_member`, `room_not_found`, ...).
  virtual void OnRejoinFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const RoomPlayer& /*player*/) {}
  virtual void OnPlayerLeftRoom(const RoomPlayer& /*player*/) {}
  virtual void OnMasterClientSwitched(int /*actorNumber*/) {}
  virtual void OnRoomPropertiesUpdate(const nlohmann::json& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const RoomPlayer& /*player*/, const nlohmann::json& /*changed*/) {}
  // A remote call for a networked view; `sender` is the actor number the server stamped.
  virtual void OnRpc(int /*view*/, const std::string& /*name*/, const nlohmann::json& /*args*/, int /*sender*/) {}
  // Any other error the service answered.
  virtual void OnServiceError(const std::string& /*code*/, const std::string& /*message*/) {}
};

}  // namespace SnapOpen::engine

// Everything the game does with the room service: the connection and its status, the
// region table, quick match (joinOrCreate where the node offers it, else join a random
// room or create "ROOM_" + name), hidden rooms friends join by name, the local player's
// nickname and hat, the start of a match, and leaving. A connection that drops in a room
// is made again and the place taken back (a rejoin); when that cannot be, the player is
// told why and onRoomLost lets the lobby and the match go. Turns the service's callbacks
// into the game events the lobby and the match listen to.
//
// Lives in the menu scene; reached through `instance`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Failure.h"
#include "lock/GameEvents.h"
#include "multiplayer/MultiplayerInfo.h"
#include "platform/rooms/ReconnectPolicy.h"
#include "platform/rooms/RoomCallbackReceiver.h"
#include "platform/rooms/RoomTypes.h"
#include "player/ConnectionStatus.h"

namespace SnapOpen {

class MultiplayerManager : public engine::RoomCallbackReceiver {
 public:
  static inline MultiplayerManager* instance = nullptr;

  // Display name to region code, in the table's order.
  static const std::vector<std::pair<std::string, std::string>>& RegionTable();
  // The system's millisecond tick counter, as the room seeds take it.
  static std::int32_t TickCount();
  // How long a place is waited for when the node did not say how long it holds one.
  static constexpr double kDefaultRejoinSeconds = 20.0;
  // The longest wait between attempts while a place is held: the backoff's first step.
  static constexpr double kHeldRetrySeconds = 0.5;

  BoolIntEvent onUpdateLobby;  // (this client is the master client, players in the room)
  engine::Event<> onCreateRoom;
  // The service refused the room this client asked for; the reason is already shown.
  engine::Event<> onCreateRoomFailed;
  IntEvent onPlayerLeft;  // the actor number of a player who left
  // The room is gone for this player for good (its node restarted, the place could not
  // be taken back, another device took it over); the reason is already shown.
  engine::Event<> onRoomLost;

  ConnectionStatus status = ConnectionStatus::Off;
  std::string region;
  int regionIndex = -1;
  MultiplayerInfo info = MultiplayerInfo::Default();
  // The room the local player is in, as the room client holds it; null outside one.
  const engine::RoomState* myCurrentRoom() const;
  std::string roomName;
  int playerId = 0;
  int roomSeed = 0;
  float multiplayerStartTime = 0;
  // The server's key of the match under way (room property "matchId"): its payout is
  // claimed under it.
  std::string matchId;
  std::vector<std::pair<std::string, std::string>> regionDict = RegionTable();

  void ConnectToMaster();
  void ConnectToRegion(int regionNum);
  void NumberOfRooms();
  void JoinRoom();
  void CreateRoom();
  void CreateLocalRoom();
  void JoinLocalRoom(const std::string& name);
  void LeaveRoom();
  void StartTheMatch();
  // The lobby countdown's end on the room's clock, kept with the room so that whoever
  // is master counts to the same moment, the creator or a client that took over.
  static constexpr const char* kLobbyEndKey = "lobbyEnd";
  std::optional<double> LobbyEnd() const;
  // Set once per room: a later call leaves the first end in place.
  void PublishLobbyEnd(double roomTime);
  // What the player is told when the service refuses to make a room.
  static Failure CreateRoomFailure(const std::string& code);

  void UpdateNetworkPlayerName(const std::string& myName);
  void UpdateNetworkPlayerHat(const std::string& myHat);

  // The room service's synchronised clock, in seconds: in a room, since the room opened,
  // so "starttime" as a 32-bit float keeps its precision however long the node runs.
  double ServerTime() const;

  void OnLeftRoom() override;
  void OnMasterClientSwitched(int actorNumber) override;
  void OnDisconnected(const std::string& cause) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const engine::RoomPlayer& player) override;
  void OnPlayerLeftRoom(const engine::RoomPlayer& player) override;
  void OnJoinRandomFailed(const std::string& code, const std::string& message) override;
  void OnCreateRoomFailed(const std::string& code, const std::string& message) override;
  void OnConnectedToMaster() override;
  void OnRejoinFailed(const std::string& code, const std::string& message) override;
  void OnRoomPropertiesUpdate(const nlohmann::json& changed) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void UpdateLobby();
  void SetLocalHatTable();
  void CreateNamedRoom(const std::string& prefix, bool visible);
  engine::RoomOptions QuickMatchOptions();
  // Ends the player's hold on the room: tells why, once, and lets the lobby and the match go.
  void RoomLost(Failure why, const std::string& detail);

  engine::ReconnectPolicy reconnect_;
  bool outageShown_ = false;
  bool holdingRoom_ = false;  // in a room, or holding its place through an outage
};

}  // namespace SnapOpen

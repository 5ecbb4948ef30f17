/*
 * Carries requests from the game to the room client and turns the client's answers into stored
 * match state and events. A quick match runs from JoinRoom through OnJoinedRoom, which adopts the
 * room's seed and name, to OnRoomPropertiesUpdate, which starts the game. Drops go through
 * OnDisconnected, which schedules the next attempt, and OnConnectedToMaster, which asks for a held
 * place back. holdingRoom_ ties these together: it is set on joining, survives an outage, and is
 * cleared by LeaveRoom or RoomLost.
 */
#include "multiplayer/MultiplayerManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "lock/GameMode.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "platform/rooms/RoomClient.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

using Json = nlohmann::json;

const std::vector<std::pair<std::string, std::string>>& MultiplayerManager::RegionTable() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"Asia", "asia"},        {"Australia", "au"},   {"Canada (East)", "cae"}, {"Europe", "eu"},
      {"India", "in"},         {"Japan", "jp"},       {"Russia", "ru"},         {"Russia (East)", "rue"},
      {"South America", "sa"}, {"South Korea", "kr"}, {"USA (East)", "us"},     {"USA (West)", "usw"}};
  return table;
}

std::int32_t MultiplayerManager::TickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  // Going through the unsigned type keeps the low 32 bits, so the count wraps about every 49.7
  // days and can be negative: 3,000,000,000 ms gives -1,294,967,296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void MultiplayerManager::Awake() {
  instance = this;
  info = MultiplayerInfo::LastGood();
}

void MultiplayerManager::OnDestroy() {
  // Cleared only by the current holder, so a manager destroyed late does not wipe out a newer one
  // that has already taken the slot.
  if (instance == this) instance = nullptr;
}

double MultiplayerManager::ServerTime() const {
  const engine::RoomClient* client = Client();
  return client ? client->RoomTime() : 0.0;
}

void MultiplayerManager::ConnectToMaster() {
  engine::RoomClient* client = Client();
  if (!client) {
    status = ConnectionStatus::Offline;
    return;
  }
  client->Connect();
}

void MultiplayerManager::ConnectToRegion(int) {
  status = ConnectionStatus::Connected;
  if (engine::RoomClient* client = Client()) client->Disconnect();
}

void MultiplayerManager::NumberOfRooms() {
  const engine::RoomClient* client = Client();
  spdlog::debug(" There are {} rooms", client ? client->countOfRooms() : 0);
  spdlog::debug(" There are {} players online", client ? client->countOfPlayers() : 0);
}

void MultiplayerManager::SetLocalHatTable() {
  if (engine::RoomClient* client = Client())
    client->SetLocalProperties(
        {{"hatId", PlayerManager::instance ? PlayerManager::instance->currentHat : std::string("classic_hat")}});
}

// Picks one of three ways in. Without joinOrCreate the room count decides, and a random join that
// fails still ends in CreateRoom through OnJoinRandomFailed. With no client at all the last branch
// is taken, and CreateNamedRoom reports the failure.
void MultiplayerManager::JoinRoom() {
  SetLocalHatTable();
  engine::RoomClient* client = Client();
  if (client && client->Offers("joinOrCreate")) {
    // One step on the server: two players asking at once never open two rooms for one.
    spdlog::debug("quick match: join or create");
    // The options are built first because QuickMatchOptions also sets roomName, which the next
    // line passes on.
    const engine::RoomOptions options = QuickMatchOptions();
    client->JoinOrCreateRoom(roomName, options);
    return;
  }
  if (client && client->countOfRooms() != 0) {
    spdlog::debug("quick match: joining one of {} rooms at random", client->countOfRooms());
    client->JoinRandomRoom();
  } else {
    spdlog::debug("quick match: no room yet, creating one");
    CreateRoom();
  }
}

// Besides returning the options it draws a new roomSeed and overwrites roomName, so calling it
// changes the manager. A player without a name gets plain "ROOM_".
engine::RoomOptions MultiplayerManager::QuickMatchOptions() {
  roomSeed = TickCount();
  engine::RoomOptions options;
  options.maxPlayers = info.maxPlayersPerRoom;
  options.customRoomProperties = {{"randomseed", roomSeed}};
  const PlayerManager* player = PlayerManager::instance;
  roomName = "ROOM_" + (player && player->playerName ? *player->playerName : std::string());
  return options;
}

void MultiplayerManager::CreateNamedRoom(const std::string& prefix, bool visible) {
  engine::RoomOptions options = QuickMatchOptions();
  options.isVisible = visible;
  const PlayerManager* player = PlayerManager::instance;
  // Replaces the "ROOM_" name QuickMatchOptions has just set, so this must stay after that call.
  roomName = prefix + (player && player->playerName ? *player->playerName : std::string());
  engine::RoomClient* client = Client();
  if (client) client->CreateRoom(roomName, options);
  // Fired with the request, before the service's answer is handled; listeners hear of a refusal
  // later through onCreateRoomFailed. The call below keeps that order when there is no client.
  onCreateRoom.Invoke();
  // Without a room service there is no answer to wait for.
  if (!client) OnCreateRoomFailed("not_connected", "no room service in this build");
}

void MultiplayerManager::CreateRoom() { CreateNamedRoom("ROOM_", true); }

void MultiplayerManager::CreateLocalRoom() {
  SetLocalHatTable();
  CreateNamedRoom("JOIN_", false);
}

void MultiplayerManager::JoinLocalRoom(const std::string& name) {
  SetLocalHatTable();
  if (engine::RoomClient* client = Client()) client->JoinRoom(name);
}

void MultiplayerManager::LeaveRoom() {
  // Dropping the hold first makes leaving silent: a RoomLost that arrives afterwards finds nothing
  // held and neither shows a message nor fires onRoomLost.
  holdingRoom_ = false;
  CancelInvoke("GiveUpRoom");
  if (engine::RoomClient* client = Client()) client->LeaveRoom(true);
}

void MultiplayerManager::RoomLost(Failure why, const std::string& detail) {
  CancelInvoke("GiveUpRoom");
  if (engine::RoomClient* client = Client()) client->ForgetHeldRoom();
  // Reads and clears the hold in one step, so a second report of the same loss, such as a failed
  // rejoin after the wait ran out, stops here. The timer and the client's held room are dropped
  // either way.
  if (!std::exchange(holdingRoom_, false)) return;
  if (PopupManager::instance)
    PopupManager::instance->ShowError(why, detail);
  else
    spdlog::warn("{}: {}", FailureName(why), detail);
  onRoomLost.Invoke();
}

void MultiplayerManager::StartTheMatch() {
  engine::RoomClient* client = Client();
  if (!client || !client->inRoom()) return;
  // A provisional start by this client's reading of the room clock; OnRoomPropertiesUpdate
  // overwrites it when the room's "starttime" arrives.
  multiplayerStartTime = static_cast<float>(client->RoomTime());
  // The server draws the seed and stamps the start, once per room, and closes the room.
  client->StartMatch();
}

// Empty outside a room, before an end is published, and when the stored value is not a number, so
// callers must handle having no end yet.
std::optional<double> MultiplayerManager::LobbyEnd() const {
  const engine::RoomState* room = myCurrentRoom();
  if (!room) return std::nullopt;
  const auto end = room->customProperties.find(kLobbyEndKey);
  if (end == room->customProperties.end() || !end->is_number()) return std::nullopt;
  return end->get<double>();
}

void MultiplayerManager::PublishLobbyEnd(double roomTime) {
  engine::RoomClient* client = Client();
  if (!client || !client->inRoom()) return;
  // The last argument is the value expected to be there: null stands for not set yet, which is
  // what lets the first end win when two masters publish.
  client->SetRoomProperties({{kLobbyEndKey, roomTime}}, {}, {}, {{kLobbyEndKey, nullptr}});
}

Failure MultiplayerManager::CreateRoomFailure(const std::string& code) {
  if (code == "room_exists") return Failure::MatchAlreadyOpen;
  if (code == "not_connected") return Failure::MultiplayerUnreachable;
  // Any code not named above lands here, so a new refusal code still gives the player a message.
  return Failure::MatchNotSetUp;
}

void MultiplayerManager::UpdateNetworkPlayerName(const std::string& myName) {
  if (engine::RoomClient* client = Client()) client->SetNickName(myName);
}

void MultiplayerManager::UpdateNetworkPlayerHat(const std::string& myHat) {
  if (engine::RoomClient* client = Client()) client->SetPlayerProperties({{"hatId", myHat}});
}

void MultiplayerManager::UpdateLobby() {
  const engine::RoomClient* client = Client();
  const engine::RoomState* room = client ? client->currentRoom() : nullptr;
  // Outside a room listeners get false and 0 rather than no event.
  onUpdateLobby.Invoke(client && client->isMasterClient(), room ? room->playerCount() : 0);
}

void MultiplayerManager::OnLeftRoom() {}

// The new master's number is not needed: onUpdateLobby carries whether this client is master now.
void MultiplayerManager::OnMasterClientSwitched(int) { UpdateLobby(); }

void MultiplayerManager::OnDisconnected(const std::string& cause) {
  status = ConnectionStatus::Offline;
  engine::RoomClient* client = Client();
  const int code = client ? client->closeCode() : 0;
  if (code == 4000) {
    // Another device of this player took over: it plays, this one stays off.
    RoomLost(Failure::PlayingElsewhere, cause);
    return;
  }
  if (code == 1012) RoomLost(Failure::MatchServerRestarted, cause);
  const bool held = client && !client->heldRoom().empty();
  // Failed attempts come back through this method. Without the IsInvoking check each one would
  // restart the wait, and the place would never be given up.
  if (held && !IsInvoking("GiveUpRoom")) {
    // The place is held for a while; past that there is nothing to come back to.
    const double grace = client->rejoinSeconds() > 0 ? client->rejoinSeconds() : kDefaultRejoinSeconds;
    Invoke("GiveUpRoom", static_cast<float>(grace), [this] {
      RoomLost(Failure::MatchConnectionLost, "the room's place was not taken back in time");
    });
  }
  // One message per outage, not one per attempt; none while a place waits to be taken back.
  if (!outageShown_ && !held && !holdingRoom_ && PopupManager::instance)
    PopupManager::instance->ShowError(Failure::MultiplayerUnreachable, cause);
  // Stays false while a place is held, so the message can still appear if the outage outlasts the
  // hold. OnConnectedToMaster clears it for the next outage.
  outageShown_ = outageShown_ || (!held && !holdingRoom_);
  // A held place is worth coming back for quickly, except to a node shedding load.
  double next = reconnect_.NextDelay();
  // The backoff advances even when its delay is cut short here. With a place held, a 4 s step
  // becomes 0.5 s, but after code 4001 it stays 4 s.
  if (held && code != 4001) next = std::min(next, kHeldRetrySeconds);
  const float delay = static_cast<float>(next);
  spdlog::debug("room service disconnected ({}); trying again in {:.1f} s", cause, delay);
  Invoke("ConnectToMaster", delay, [this] { ConnectToMaster(); });
}

const engine::RoomState* MultiplayerManager::myCurrentRoom() const {
  const engine::RoomClient* client = Client();
  return client ? client->currentRoom() : nullptr;
}

void MultiplayerManager::OnJoinedRoom() {
  const engine::RoomState* room = myCurrentRoom();
  if (!room) return;
  holdingRoom_ = true;
  CancelInvoke("GiveUpRoom");
  const engine::RoomClient* client = Client();
  // A rejoin returns early: the seed and name from the first join still stand, and onCreateRoom
  // must not fire again for a room already under way.
  if (client && client->rejoined()) {
    spdlog::info("rejoined the room {} as actor {}", room->name, client->localPlayer().actorNumber);
    UpdateLobby();
    return;
  }
  // After joinOrCreate only the answer tells whether this client made the room, so JoinRoom leaves
  // the event to this point.
  if (client && client->created()) onCreateRoom.Invoke();
  const Json& props = room->customProperties;
  // The room's seed replaces the one QuickMatchOptions drew, so a client that joined another's
  // room shares its seed. A missing or non-integer value leaves the old roomSeed in place.
  if (auto seed = props.find("randomseed"); seed != props.end() && seed->is_number_integer())
    roomSeed = seed->get<int>();
  else
    spdlog::warn("the room {} has no \"randomseed\"", room->name);
  roomName = room->name;
  UpdateLobby();
}

void MultiplayerManager::OnPlayerEnteredRoom(const engine::RoomPlayer&) { UpdateLobby(); }

void MultiplayerManager::OnPlayerLeftRoom(const engine::RoomPlayer& player) {
  UpdateLobby();
  onPlayerLeft.Invoke(player.actorNumber);
}

void MultiplayerManager::OnJoinRandomFailed(const std::string&, const std::string&) { CreateRoom(); }

void MultiplayerManager::OnCreateRoomFailed(const std::string& code, const std::string& message) {
  const std::string detail = "creating the room " + roomName + " failed: " + code + " (" + message + ")";
  if (PopupManager::instance)
    PopupManager::instance->ShowError(CreateRoomFailure(code), detail);
  else
    spdlog::warn("{}", detail);
  onCreateRoomFailed.Invoke();
}

// Both outcomes end the hold through RoomLost; the code only chooses which reason the player
// reads.
void MultiplayerManager::OnRejoinFailed(const std::string& code, const std::string& message) {
  // No node holds the room (its node restarted), or the place is no longer this player's.
  RoomLost(code == "room_not_found" ? Failure::MatchServerRestarted : Failure::MatchConnectionLost,
           "rejoining the room failed: " + code + " (" + message + ")");
}

void MultiplayerManager::OnConnectedToMaster() {
  status = ConnectionStatus::Connected;
  outageShown_ = false;
  reconnect_.Reset();
  engine::RoomClient* client = Client();
  // A place held through the outage is asked for as soon as the connection is back; the answer
  // comes as OnJoinedRoom or OnRejoinFailed.
  if (client && !client->heldRoom().empty()) client->RejoinRoom();
  region = client ? client->region() : std::string();
  // Stays -1 when the service's region is not in the table; "eu", for example, gives 3.
  regionIndex = -1;
  for (std::size_t i = 0; i < regionDict.size(); ++i)
    if (regionDict[i].second == region) regionIndex = static_cast<int>(i);
  PlayerManager* player = PlayerManager::instance;
  if (!player) return;
  if (player->preferredRegion.empty()) player->UpdateStat("preferredRegion", std::string("us"));
  UpdateNetworkPlayerName(player->playerName.value_or(std::string()));
  UpdateNetworkPlayerHat(player->currentHat);
}

void MultiplayerManager::OnRoomPropertiesUpdate(const Json& changed) {
  const auto start = changed.find("start");
  // Other property changes, such as the lobby's end being published, stop here; only a boolean
  // true under "start" begins a match.
  if (start == changed.end() || !start->is_boolean() || !start->get<bool>()) return;
  if (auto time = changed.find("starttime"); time != changed.end() && time->is_number())
    multiplayerStartTime = time->get<float>();
  if (const engine::RoomClient* client = Client()) playerId = client->localPlayer().actorNumber;
  const auto match = changed.find("matchId");
  // Emptied when the update brings no string id, so a previous match's key is never carried into
  // this one.
  matchId = match != changed.end() && match->is_string() ? match->get<std::string>() : std::string();
  // This seed is only logged; roomSeed keeps the value read from "randomseed" on joining.
  const auto seed = changed.find("randomSeed");
  spdlog::info("match start: starttime {:.6f} randomSeed {} roomSeed {} room {} actor {}", multiplayerStartTime,
               seed != changed.end() ? seed->dump() : "none", roomSeed, roomName, playerId);
  // Called after the start time, actor number and match id are stored, so code run by StartGame
  // can already read them here.
  if (MasterManager::instance) MasterManager::instance->StartGame(static_cast<int>(GameMode::Endless), true);
  if (PopupManager::instance && PopupManager::instance->lobbyMenu) PopupManager::instance->lobbyMenu->BaseClose();
}

}  // namespace SnapOpen

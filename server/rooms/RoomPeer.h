// A connected player as the rooms see it: a socket that frames are queued on. Its
// calls may come from any thread.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "rooms/RoomMetrics.h"
#include "rooms/RoomProtocol.h"

namespace SnapOpen::server {

class Room;

class RoomPeer {
 public:
  virtual ~RoomPeer() = default;
  virtual void Deliver(RoomFrame frame) = 0;
  // The outcome of a join or create, after its answer frame was delivered: the room
  // and the actor number, or none. The peer reads its next message only after this.
  virtual void JoinDone(std::shared_ptr<Room> room, int actor) = 0;
  virtual void Close(DisconnectCause cause) = 0;
};

struct RoomOptions {
  bool visible = true;
  bool open = true;
  int maxPlayers = 10;
};

struct NewRoom {
  std::string name;  // empty: the server names it
  RoomOptions options;
  nlohmann::json props = nlohmann::json::object();
};

// Who asks to enter a room: the peer with the nickname and properties it takes along,
// and the id of its request.
struct Joiner {
  std::shared_ptr<RoomPeer> peer;
  std::string playerId;
  std::string nickname;
  nlohmann::json props = nlohmann::json::object();
  std::int64_t requestId = -1;
  std::string op = "join";  // the request, for error answers
  int randomTries = 0;      // a random join tries again when its room filled meanwhile
  bool rejoin = false;      // takes back the place the player holds
  bool reserved = false;    // the room's directory counted this joiner's place already
  bool orCreate = false;    // joinOrCreate: a room that filled meanwhile sends it back
  bool created = false;     // joinOrCreate: the room was opened for this joiner
  NewRoom newRoom;          // joinOrCreate: the room to open when none has a place
  std::string unreachable;  // a node address the player could not connect to: never sent there again
};

inline void Refuse(Joiner& joiner, std::string_view code, std::string_view text) {
  joiner.peer->Deliver(RoomProtocol::Error(joiner.requestId, joiner.op, code, text));
  joiner.peer->JoinDone(nullptr, 0);
}

}  // namespace SnapOpen::server

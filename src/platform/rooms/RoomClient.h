// The room service (snapopen-server's /rooms) as the game calls it. The socket lives
// on a worker thread; every callback reaches the game on the main thread through the
// engine's main-thread queue, in the order the service sent it, and play never waits
// on the socket. The synchronised clock is estimated from timed pings on the worker.
// A join that the service answers with another node's address is followed there
// without a disconnection callback; when that node refuses the connection (killed,
// its rooms not yet expired) the client goes back to the node it asked and asks again,
// naming the address it could not reach.
//
// A socket that dies in a room (no leave) leaves the room held: the actor number, the
// room's clock and its name stay, so play on the room clock goes on, and a reconnected
// client takes the place back with RejoinRoom. A node's close code says when there is
// nothing to take back (1012, the node shut down) or when not to come back (4000, a
// newer socket of this player took over).
//
// Held as an engine service: `engine.AddService<RoomClient>(RoomClientSettings::...)`.
// The session ticket comes from the backend client's login.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/rooms/ClockSync.h"
#include "platform/rooms/RoomTypes.h"

namespace SnapOpen::engine {

class MainThreadQueue;
class WebSocketTransport;

struct RoomClientSettings {
  std::string url;  // ws://HOST:PORT/rooms
  std::chrono::milliseconds timeout{10000};
  std::chrono::seconds heartbeat{15};
  // The room service of the backend at `backendUrl` (http://HOST:PORT): the same
  // server and port, under /rooms.
  static RoomClientSettings ForBackend(const std::string& backendUrl);
};

class RoomClient : public EngineService {
 public:
  enum class State { Disconnected, Connecting, Connected, Joining, InRoom };

  explicit RoomClient(RoomClientSettings settings);
  RoomClient(RoomClientSettings settings, MainThreadQueue& callbacks);
  ~RoomClient() override;

  // The session ticket for the upgrade; asked on every connection.
  std::function<std::string()> ticket;

  void AddCallbackTarget(RoomCallbacks* target);
  void RemoveCallbackTarget(RoomCallbacks* target);

  void Connect();
  void Disconnect();
  State state() const { return state_; }
  bool isConnectedAndReady() const { return state_ == State::Connected || state_ == State::InRoom; }
  bool inRoom() const { return state_ == State::InRoom; }
  const std::string& region() const { return region_; }
  int countOfRooms() const { return rooms_; }
  int countOfPlayers() const { return players_; }

  // The local player: a nickname and a property table that travel with join and create.
  const RoomPlayer& localPlayer() const { return local_; }
  void SetNickName(const std::string& name);
  // Replaces the local table (sent along with the next join or create).
  void SetLocalProperties(nlohmann::json table);
  // Changes entries of the local table and, in a room, tells every member.
  void SetPlayerProperties(const nlohmann::json& changes);

  void CreateRoom(const std::string& name, const RoomOptions& options);
  void JoinRoom(const std::string& name);
  void JoinRandomRoom();
  // Matchmaking in one step: a random open room, else a new one named `name`. Only
  // for a node that offers it (Offers("joinOrCreate")); refused as a create.
  void JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
  // Whether the node listed `op` in its welcome; a node that listed none offers only the
  // operations every version-1 node has.
  bool Offers(const std::string& op) const;

  // The room held since the socket died in it; empty when none.
  const std::string& heldRoom() const { return held_.name; }
  // Takes the held place back (join with rejoin); answered as a join, `rejoined()` set,
  // or refused through OnRejoinFailed, which lets the room go.
  void RejoinRoom();
  // Gives the held place up without asking the service (it holds it until its grace ends).
  void ForgetHeldRoom();
  bool rejoined() const { return rejoined_; }
  // The last join made the room (a joinOrCreate that found none open).
  bool created() const { return created_; }
  // How long the node holds a dead socket's place, by its welcome; 0 when it holds none.
  double rejoinSeconds() const { return rejoinSeconds_; }
  // The close code of the last connection's end, as the service sent it; 0 for none.
  int closeCode() const { return closeCode_; }
  // `becomeInactive` is accepted for the caller's intent; a leave always leaves at once
  // (only a dead socket's place is held). Asked while a join or a create is under way, it
  // leaves the room as soon as it is entered; that join is then reported neither as
  // joined nor as failed. Outside a room it gives up a held place.
  void LeaveRoom(bool becomeInactive);
  // An update of the current room: property changes (null removes), flags, and
  // entries that must still hold for it to apply.
  void SetRoomProperties(const nlohmann::json& changes, std::optional<bool> open = {}, std::optional<bool> visible = {},
                         const nlohmann::json& expected = nlohmann::json::object());
  const RoomState* currentRoom() const { return inRoom() ? &room_ : nullptr; }
  // The master's request to start the match: the server draws the seed and stamps the
  // start, and every member hears it as a room property update.
  void StartMatch();
  bool isMasterClient() const { return inRoom() && room_.masterClientId == local_.actorNumber; }
  std::vector<const RoomPlayer*> otherPlayers() const;
  void Rpc(int view, const std::string& name, const nlohmann::json& args);

  // The service's clock in seconds, estimated; 0 until a ping has come back.
  double ServerTime() const;
  // The room's clock: seconds since the current (or held) room opened (the service's
  // clock outside a room). Small numbers, so a 32-bit float of it keeps sub-millisecond steps.
  double RoomTime() const;
  std::optional<double> RoundTrip() const;

  void BeforeUpdate(Engine&) override;

 private:
  struct Shared;  // what the worker and the main thread share
  // Where a redirected join goes back to when its target cannot be reached, and what it
  // asks there.
  struct WayBack {
    std::string url;
    nlohmann::json request;
  };
  void Open(const std::string& url, std::optional<nlohmann::json> thenSend, std::optional<WayBack> back = {});
  void Redirected(const nlohmann::json& message);
  void Ask(nlohmann::json request);
  void Handle(const nlohmann::json& message);
  void Joined(const nlohmann::json& message);
  void Failed(const std::string& op, const std::string& code, const std::string& message);
  // Outside the Connected state the operation fails on the next drain instead.
  bool RefusedUnlessConnected(const char* op);
  void Lost(const std::string& cause);
  void Welcomed(const nlohmann::json& message);
  // A create or a joinOrCreate: the room's options and the player block.
  void OpenRoom(const char* op, const std::string& name, const RoomOptions& options);
  void Send(const nlohmann::json& message);
  nlohmann::json PlayerBlock() const;
  template <class F>
  void Notify(F&& call);

  RoomClientSettings settings_;
  MainThreadQueue& callbacks_;
  std::shared_ptr<Shared> shared_;
  std::vector<RoomCallbacks*> targets_;
  State state_ = State::Disconnected;
  std::string region_;
  int rooms_ = 0;
  int players_ = 0;
  std::int64_t nextId_ = 1;
  RoomPlayer local_;
  RoomState room_;
  std::chrono::steady_clock::time_point nextPing_{};
  std::chrono::steady_clock::time_point nextStats_{};
  int quickPings_ = 0;
  bool leaveOnJoin_ = false;
  RoomState held_;             // the room a dead socket was in
  bool rejoining_ = false;     // a rejoin is under way
  bool rejoined_ = false;      // the last join took a held place back
  int closeCode_ = 0;
  bool created_ = false;
  double rejoinSeconds_ = 0;
  std::vector<std::string> ops_;
  std::string node_;           // the node that welcomed this client last
  std::string openedUrl_;
  std::string url_;           // of the current connection
  nlohmann::json joinAsked_;  // the last create, join or joinRandom, as sent
  bool cameBack_ = false;     // this join has already come back from an unreachable node once
  std::unique_ptr<WebSocketTransport> transport_;  // last: its worker stops first
};

}  // namespace SnapOpen::engine

/*
 * Keeps a WebSocket connection to a room service, turns its JSON frames into room state and
 * callbacks, and estimates the server's clock. Requests leave as objects with an "op"; answers
 * reach the transport's handlers, are posted to the main-thread queue and end in Handle, which
 * updates the state and notifies the targets. Clock answers skip that queue and go into Shared
 * under its mutex. A generation number ties queued work to the connection it came from, so opening
 * or closing raises it. Lost ends a connection and may keep the room in held_ for a later
 * RejoinRoom.
 */
#include "platform/rooms/RoomClient.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/rooms/WebSocketTransport.h"

namespace SnapOpen::engine {

using Json = nlohmann::json;

namespace {

constexpr auto kQuickPingSpacing = std::chrono::milliseconds(50);
constexpr int kQuickPings = 8;
constexpr auto kPingSpacing = std::chrono::seconds(2);
constexpr auto kStatsSpacing = std::chrono::seconds(3);

// Send times, receive times and ServerTime go through this same steady clock; an offset measured
// against another clock would not fit them.
double Seconds(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

std::string Text(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing key or a value that is not an integer reads as 0; 2.0 in the JSON counts as a float
// and gives 0 too.
int Int(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// A null value removes its key: {"a":1,"b":2} merged with {"a":null,"c":3} leaves {"b":2,"c":3}.
// Changes that are not an object leave the table as it was.
void Merge(Json& table, const Json& changes) {
  if (!changes.is_object()) return;
  if (!table.is_object()) table = Json::object();
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) table.erase(key);
    else table[key] = value;
  }
}

// Serves both the entries of a joined room's player list and the playerJoined message itself,
// which carry the same keys.
RoomPlayer ReadPlayer(const Json& entry) {
  RoomPlayer player;
  player.actorNumber = Int(entry, "actor");
  player.nickName = Text(entry, "name");
  if (auto props = entry.find("props"); props != entry.end() && props->is_object()) player.customProperties = *props;
  return player;
}

}  // namespace

// What the transport's callbacks share with the client. They hold it weakly, so a failed lock
// tells them the client is gone. The mutex guards the clock and the pings; generation needs none
// because it stays on one thread.
struct RoomClient::Shared {
  std::mutex mutex;
  ClockSync clock;
  std::map<std::int64_t, double> pingsSent;  // id to local send time
  int generation = 0;                        // main thread only
};

RoomClientSettings RoomClientSettings::ForBackend(const std::string& backendUrl) {
  RoomClientSettings settings;
  std::string rest = backendUrl;
  // The scheme and the trailing slashes go, so that the path below is joined with exactly one
  // slash.
  if (rest.starts_with("http://")) rest = rest.substr(7);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  settings.url = "ws://" + rest + "/rooms";
  return settings;
}

RoomClient::RoomClient(RoomClientSettings settings) : RoomClient(std::move(settings), Engine::current().mainThread()) {}

RoomClient::RoomClient(RoomClientSettings settings, MainThreadQueue& callbacks)
    : settings_(std::move(settings)),
      callbacks_(callbacks),
      shared_(std::make_shared<Shared>()),
      transport_(std::make_unique<WebSocketTransport>()) {}

// Releasing shared_ makes work still waiting in the queue fail its lock and return without
// touching this client.
RoomClient::~RoomClient() = default;

void RoomClient::AddCallbackTarget(RoomCallbacks* target) {
  // A target added twice is kept once, so it does not hear the same callback twice.
  if (std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

void RoomClient::RemoveCallbackTarget(RoomCallbacks* target) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

template <class F>
void RoomClient::Notify(F&& call) {
  // Callbacks may add or remove targets, so the loop walks a copy and checks each one against the
  // live list. A target removed by an earlier callback is skipped; one added meanwhile waits for
  // the next notification.
  const auto targets = targets_;
  for (RoomCallbacks* target : targets)
    if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) call(*target);
}

void RoomClient::Connect() {
  if (state_ != State::Disconnected) return;
  Open(settings_.url, std::nullopt);
}

void RoomClient::Disconnect() {
  if (state_ == State::Disconnected) return;
  // Raised before closing, so that the transport's own closed event is dropped as stale and
  // OnDisconnected is not raised a second time.
  ++shared_->generation;
  transport_->Close();
  // Leaving on purpose holds nothing.
  held_ = RoomState{};
  rejoining_ = false;
  // Lost would move the room into held_ if the state were still InRoom; stepping back to Connected
  // first prevents that, and Lost then clears the actor number as well.
  if (state_ == State::InRoom || state_ == State::Joining) state_ = State::Connected;
  Lost("disconnected by the client");
}

void RoomClient::Open(const std::string& url, std::optional<Json> thenSend, std::optional<WayBack> back) {
  // From here on, work queued by an earlier connection no longer matches and is dropped.
  const int generation = ++shared_->generation;
  url_ = url;
  auto welcomed = std::make_shared<bool>(false);  // main thread only
  {
    std::lock_guard lock(shared_->mutex);
    // Back to the same node the old estimate still holds, so a held room's clock runs on
    // through the outage; another node (or a restarted one, see the welcome) has its own.
    if (url != openedUrl_) shared_->clock.Reset();
    // Pings of the earlier connection will get no answer on this one.
    shared_->pingsSent.clear();
  }
  openedUrl_ = url;
  closeCode_ = 0;
  // Moving to another node counts as part of the join, so the state stays Joining until that node
  // answers.
  state_ = thenSend ? State::Joining : State::Connecting;
  std::vector<std::pair<std::string, std::string>> headers;
  // Called for each opening, so a reconnection carries whatever the callback returns at that time.
  if (ticket) headers.emplace_back("Authorization", "Bearer " + ticket());
  headers.emplace_back("Sec-WebSocket-Protocol", "snapopen-rooms.v1");
  std::weak_ptr<Shared> weak = shared_;
  // Wraps work for the main thread so that it runs only while the client exists and its connection
  // is the current one. For example, a frame queued under generation 3 does nothing once
  // Disconnect has made it 4.
  auto onMain = [this, weak, generation](std::function<void()> work) {
    callbacks_.Post([this, weak, generation, work = std::move(work)] {
      auto shared = weak.lock();
      if (shared && shared->generation == generation) work();
    });
  };
  WebSocketTransport::Handlers handlers;
  handlers.text = [this, weak, onMain, thenSend, welcomed](std::string text, WebSocketTransport::TimePoint received) {
    // With exceptions turned off, malformed text parses to a discarded value, which the object
    // check below turns away.
    Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) {
      onMain([] { spdlog::warn("the room service sent a frame that is not a JSON object"); });
      return;
    }
    if (Text(message, "op") == "time") {
      // Clock answers are taken here, where their receipt was timed.
      const auto re = message.find("re");
      const auto t = message.find("t");
      auto shared = weak.lock();
      if (!shared || re == message.end() || !re->is_number_integer() || t == message.end() || !t->is_number()) return;
      std::lock_guard lock(shared->mutex);
      // An answer whose id is no longer listed is ignored. Erasing the entry after use means a
      // repeated answer adds no second sample.
      if (auto sent = shared->pingsSent.find(re->get<std::int64_t>()); sent != shared->pingsSent.end()) {
        shared->clock.Add(sent->second, t->get<double>(), Seconds(received));
        shared->pingsSent.erase(sent);
      }
      return;
    }
    onMain([this, message = std::move(message), thenSend, welcomed] {
      // The closed handler shares this flag: a connection that ends before its welcome counts as
      // an unreachable node and takes the way back, a later end is reported as lost.
      if (Text(message, "op") == "welcome") *welcomed = true;
      if (thenSend && Text(message, "op") == "welcome") {
        // Another node's room: join it as soon as this node says hello.
        Welcomed(message);
        quickPings_ = kQuickPings;
        nextPing_ = std::chrono::steady_clock::now();
        Send(*thenSend);
        return;
      }
      Handle(message);
    });
  };
  handlers.closed = [onMain, this, welcomed, back = std::move(back)](std::string cause) {
    onMain([this, cause, welcomed, back] {
      // Opens without a further way back, so if this connection fails too the next closing goes to
      // Lost.
      if (back && !*welcomed) return Open(back->url, back->request);
      Lost(cause);
    });
  };
  try {
    transport_->Open(url, std::move(headers), std::move(handlers), settings_.timeout, settings_.heartbeat);
  } catch (const std::invalid_argument& e) {
    // Posted rather than called here, so that OnDisconnected comes after Connect has returned, as
    // with failures that the transport reports later.
    callbacks_.Post([this, weak, generation, why = std::string(e.what())] {
      if (auto shared = weak.lock(); shared && shared->generation == generation) Lost(why);
    });
  }
}

void RoomClient::Send(const Json& message) {
  // Names and properties may hold invalid UTF-8, on which a plain dump throws; this one writes the
  // replacement character instead.
  transport_->Send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json RoomClient::PlayerBlock() const { return {{"name", local_.nickName}, {"props", local_.customProperties}}; }

void RoomClient::Handle(const Json& message) {
  const std::string op = Text(message, "op");
  if (op == "welcome") {
    Welcomed(message);
    rooms_ = Int(message, "rooms");
    players_ = Int(message, "players");
    state_ = State::Connected;
    quickPings_ = kQuickPings;
    nextPing_ = nextStats_ = std::chrono::steady_clock::now();
    // The welcome already brought the counts, so the first stats request waits one spacing while
    // the first ping goes out at once.
    nextStats_ += kStatsSpacing;
    Notify([](RoomCallbacks& t) { t.OnConnectedToMaster(); });
  } else if (op == "stats") {
    rooms_ = Int(message, "rooms");
    players_ = Int(message, "players");
  } else if (op == "joined") {
    Joined(message);
  } else if (op == "redirect") {
    Redirected(message);
  } else if (op == "error") {
    Failed(Text(message, "for"), Text(message, "code"), Text(message, "message"));
  } else if (op == "left") {
    // Stands before the inRoom test because LeaveRoom has already left the room locally by the
    // time this answer comes.
    Notify([](RoomCallbacks& t) { t.OnLeftRoom(); });
  } else if (!inRoom()) {
    return;  // news of a room this client has left
  } else if (op == "playerJoined") {
    RoomPlayer player = ReadPlayer(message);
    room_.players[player.actorNumber] = player;
    Notify([&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(player); });
  } else if (op == "playerLeft") {
    auto it = room_.players.find(Int(message, "actor"));
    if (it == room_.players.end()) return;
    // Copied before the erase, since the callbacks still need the player who left.
    const RoomPlayer player = it->second;
    room_.players.erase(it);
    Notify([&](RoomCallbacks& t) { t.OnPlayerLeftRoom(player); });
  } else if (op == "masterChanged") {
    room_.masterClientId = Int(message, "master");
    Notify([&](RoomCallbacks& t) { t.OnMasterClientSwitched(room_.masterClientId); });
  } else if (op == "roomProps") {
    const Json changes = message.value("props", Json::object());
    Merge(room_.customProperties, changes);
    room_.isOpen = message.value("open", room_.isOpen);
    room_.isVisible = message.value("visible", room_.isVisible);
    Notify([&](RoomCallbacks& t) { t.OnRoomPropertiesUpdate(changes); });
  } else if (op == "playerProps") {
    auto it = room_.players.find(Int(message, "actor"));
    if (it == room_.players.end()) return;
    const Json changes = message.value("props", Json::object());
    Merge(it->second.customProperties, changes);
    if (auto name = message.find("name"); name != message.end() && name->is_string()) it->second.nickName = *name;
    // A copy, because a callback may leave the room and so destroy the entry behind the iterator.
    const RoomPlayer player = it->second;
    Notify([&](RoomCallbacks& t) { t.OnPlayerPropertiesUpdate(player, changes); });
  } else if (op == "rpc") {
    const int sender = Int(message, "actor");
    const int view = Int(message, "view");
    const std::string name = Text(message, "name");
    const Json args = message.value("args", Json::array());
    Notify([&](RoomCallbacks& t) { t.OnRpc(view, name, args, sender); });
  }
}

// Follows the service to the node that holds the room. The first redirect of a join also packs a
// way back: the present url_, read before Open overwrites it, and the original request under a new
// id, naming the node that could not be reached.
void RoomClient::Redirected(const Json& message) {
  const std::string target = Text(message, "url");
  std::optional<WayBack> back;
  // One way back per join: a second unreachable node is reported as a lost connection.
  if (!std::exchange(cameBack_, true)) {
    Json retry = joinAsked_;
    retry["id"] = nextId_++;
    retry["unreachable"] = target;
    back = WayBack{url_, std::move(retry)};
  }
  Json join{{"op", "join"}, {"id", nextId_++}, {"room", Text(message, "room")}, {"player", PlayerBlock()}};
  if (rejoining_) join["rejoin"] = true;
  Open(target, std::move(join), std::move(back));
}

void RoomClient::Joined(const Json& message) {
  // LeaveRoom was called while the join was under way. The join is let through and answered with a
  // leave, and no OnJoinedRoom is raised.
  if (std::exchange(leaveOnJoin_, false)) {
    Send({{"op", "leave"}, {"id", nextId_++}, {"inactive", true}});
    state_ = State::Connected;
    return;
  }
  const Json& room = message.at("room");
  // Starts from a blank state so that nothing of an earlier room shows through where the message
  // lacks a key.
  room_ = RoomState{};
  room_.name = Text(room, "name");
  room_.isOpen = room.value("open", true);
  room_.isVisible = room.value("visible", true);
  room_.maxPlayers = Int(room, "maxPlayers");
  room_.masterClientId = Int(room, "master");
  if (auto base = room.find("clockBase"); base != room.end() && base->is_number()) room_.clockBase = base->get<double>();
  if (auto props = room.find("props"); props != room.end() && props->is_object()) room_.customProperties = *props;
  if (auto players = room.find("players"); players != room.end() && players->is_array())
    for (const auto& entry : *players) {
      RoomPlayer player = ReadPlayer(entry);
      room_.players[player.actorNumber] = std::move(player);
    }
  local_.actorNumber = Int(message, "actor");
  state_ = State::InRoom;
  // The exchange stands first so that the flag is cleared even when the service does not confirm.
  // The result is true only if a rejoin was asked for and the service says it was one.
  rejoined_ = std::exchange(rejoining_, false) && message.value("rejoined", false);
  created_ = message.value("created", false);
  held_ = RoomState{};
  // Comes last, so that listeners find the room, the actor number and the flags already set.
  Notify([](RoomCallbacks& t) { t.OnJoinedRoom(); });
}

void RoomClient::Failed(const std::string& op, const std::string& code, const std::string& message) {
  const bool joining = op == "create" || op == "join" || op == "joinRandom" || op == "joinOrCreate";
  // An error for some other request, such as setPlayer, leaves a join in progress untouched.
  if (state_ == State::Joining && joining) state_ = State::Connected;
  // A rejoin travels as an ordinary "join", so the flag alone tells the two apart. The held place
  // is given up before the callback runs.
  if (op == "join" && std::exchange(rejoining_, false)) {
    ForgetHeldRoom();
    Notify([&](RoomCallbacks& t) { t.OnRejoinFailed(code, message); });
    return;
  }
  if (joining && std::exchange(leaveOnJoin_, false)) return;  // the caller has moved on
  if (op == "create" || op == "joinOrCreate") Notify([&](RoomCallbacks& t) { t.OnCreateRoomFailed(code, message); });
  else if (op == "join") Notify([&](RoomCallbacks& t) { t.OnJoinRoomFailed(code, message); });
  else if (op == "joinRandom") Notify([&](RoomCallbacks& t) { t.OnJoinRandomFailed(code, message); });
  else Notify([&](RoomCallbacks& t) { t.OnServiceError(code, message); });
}

// Decides what outlives the connection. A room the client was in moves to held_ and the actor
// number stays, unless the code is 1012. "closed 4000" yields 4000 by reading from the eighth
// character; a cause without that prefix yields 0. A connection lost while merely Connected keeps
// a room that was already held.
void RoomClient::Lost(const std::string& cause) {
  // "closed 4000": the close frame's code, when the service sent one.
  closeCode_ = cause.starts_with("closed ") ? std::atoi(cause.c_str() + 7) : 0;
  const bool gone = closeCode_ == 1012;  // the node shut down: its rooms with it
  if (state_ == State::InRoom && !gone) {
    held_ = std::move(room_);
  } else if (state_ == State::Joining && rejoining_ && !gone) {
    // A rejoin cut short: the place is still held; the next connection asks again.
  } else if (held_.name.empty() || gone) {
    held_ = RoomState{};
    local_.actorNumber = 0;
  }
  // Cleared after the branches above, which still test it.
  rejoining_ = false;
  state_ = State::Disconnected;
  leaveOnJoin_ = false;
  // Also puts room_ back into a known state after the move into held_.
  room_ = RoomState{};
  Notify([&](RoomCallbacks& t) { t.OnDisconnected(cause); });
}

void RoomClient::Welcomed(const Json& message) {
  region_ = Text(message, "region");
  const std::string node = Text(message, "node");
  if (node != node_) {
    std::lock_guard lock(shared_->mutex);
    shared_->clock.Reset();  // a node's clock starts with the node
  }
  node_ = node;
  const auto grace = message.find("rejoinSeconds");
  // A welcome without the number gives 0 seconds.
  rejoinSeconds_ = grace != message.end() && grace->is_number() ? grace->get<double>() : 0.0;
  ops_.clear();
  if (auto ops = message.find("ops"); ops != message.end() && ops->is_array())
    for (const Json& op : *ops)
      if (op.is_string()) ops_.push_back(op.get<std::string>());
}

// Falls back to a fixed list when the welcome named no operations. With it, "rpc" is offered,
// while "joinOrCreate" and "startMatch" are not.
bool RoomClient::Offers(const std::string& op) const {
  static const std::vector<std::string> kFirstOps = {"time", "stats",   "setPlayer", "create", "join",
                                                      "joinRandom", "leave", "setRoom", "rpc"};
  const auto& known = ops_.empty() ? kFirstOps : ops_;
  return std::find(known.begin(), known.end(), op) != known.end();
}

// A held room's base still counts, so the room's time goes on while disconnected. With a server
// time of 130 and a base of 100 the result is 30; with no room at all it is the server time
// itself.
double RoomClient::RoomTime() const {
  const double base = inRoom() ? room_.clockBase : !held_.name.empty() ? held_.clockBase : 0.0;
  return ServerTime() - base;
}

void RoomClient::RejoinRoom() {
  // With nothing held this returns silently; the second test runs only for a held room and reports
  // a refusal through a callback.
  if (held_.name.empty() || RefusedUnlessConnected("join")) return;
  state_ = State::Joining;
  rejoining_ = true;
  Send({{"op", "join"}, {"id", nextId_++}, {"room", held_.name}, {"rejoin", true}, {"player", PlayerBlock()}});
}

void RoomClient::ForgetHeldRoom() {
  held_ = RoomState{};
  // While in a room the number belongs to that room, not to the held one, and must stay.
  if (!inRoom()) local_.actorNumber = 0;
}

void RoomClient::SetNickName(const std::string& name) {
  local_.nickName = name;
  // Before a connection stands the name is just stored; PlayerBlock carries it with the next join.
  if (state_ != State::Disconnected && state_ != State::Connecting) Send({{"op", "setPlayer"}, {"name", name}});
}

// Replaces the whole table without sending it, so the service learns of it with the next join.
// Anything but an object becomes an empty table.
void RoomClient::SetLocalProperties(Json table) {
  local_.customProperties = table.is_object() ? std::move(table) : Json::object();
}

void RoomClient::SetPlayerProperties(const Json& changes) {
  Merge(local_.customProperties, changes);
  // Sends the changes rather than the merged table, so nulls that remove a key go along.
  if (state_ != State::Disconnected && state_ != State::Connecting) Send({{"op", "setPlayer"}, {"props", changes}});
}

bool RoomClient::RefusedUnlessConnected(const char* op) {
  if (state_ == State::Connected) return false;
  // Posted so that the failure callback does not run inside the caller's own request.
  callbacks_.Post([this, weak = std::weak_ptr<Shared>(shared_), op = std::string(op)] {
    if (weak.lock()) Failed(op, "not_connected", "not connected to the room service");
  });
  return true;
}

// Keeps the request for a possible way back and allows one for this join; Redirected uses both.
void RoomClient::Ask(Json request) {
  state_ = State::Joining;
  cameBack_ = false;
  joinAsked_ = std::move(request);
  Send(joinAsked_);
}

void RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  OpenRoom("create", name, options);
}

void RoomClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
  OpenRoom("joinOrCreate", name, options);
}

void RoomClient::OpenRoom(const char* op, const std::string& name, const RoomOptions& options) {
  if (RefusedUnlessConnected(op)) return;
  Ask({{"op", op},
       {"id", nextId_++},
       {"room", name},
       {"visible", options.isVisible},
       {"open", options.isOpen},
       {"maxPlayers", options.maxPlayers},
       {"props", options.customRoomProperties},
       {"player", PlayerBlock()}});
}

void RoomClient::JoinRoom(const std::string& name) {
  if (RefusedUnlessConnected("join")) return;
  Ask({{"op", "join"}, {"id", nextId_++}, {"room", name}, {"player", PlayerBlock()}});
}

void RoomClient::JoinRandomRoom() {
  if (RefusedUnlessConnected("joinRandom")) return;
  Ask({{"op", "joinRandom"}, {"id", nextId_++}, {"player", PlayerBlock()}});
}

// Leaves locally at once instead of waiting for the answer. Handle then drops late news of the
// room, and OnLeftRoom follows when "left" arrives. Called during a join, it marks the join to be
// undone in Joined; outside a room it also gives up a held place.
void RoomClient::LeaveRoom(bool becomeInactive) {
  if (state_ == State::Joining) leaveOnJoin_ = true;
  if (!inRoom()) {
    ForgetHeldRoom();
    return;
  }
  Send({{"op", "leave"}, {"id", nextId_++}, {"inactive", becomeInactive}});
  state_ = State::Connected;
  room_ = RoomState{};
  held_ = RoomState{};
  local_.actorNumber = 0;
}

// Sends just the parts that were given. The local room_ is not touched here: it changes when the
// service's roomProps message reaches Handle.
void RoomClient::SetRoomProperties(const Json& changes, std::optional<bool> open, std::optional<bool> visible,
                                   const Json& expected) {
  if (!inRoom()) return;
  Json message = {{"op", "setRoom"}, {"id", nextId_++}};
  if (!changes.empty()) message["props"] = changes;
  if (open) message["open"] = *open;
  if (visible) message["visible"] = *visible;
  if (!expected.empty()) message["expected"] = expected;
  Send(message);
}

void RoomClient::StartMatch() {
  if (!inRoom()) return;
  Send({{"op", "startMatch"}, {"id", nextId_++}});
}

// The pointers lead into room_.players and end with the entry: use them at once, not after a
// player has left or the room has changed.
std::vector<const RoomPlayer*> RoomClient::otherPlayers() const {
  std::vector<const RoomPlayer*> others;
  if (!inRoom()) return others;
  for (const auto& [actor, player] : room_.players)
    if (actor != local_.actorNumber) others.push_back(&player);
  return others;
}

void RoomClient::Rpc(int view, const std::string& name, const Json& args) {
  if (!inRoom()) return;
  Send({{"op", "rpc"}, {"view", view}, {"name", name}, {"args", args}});
}

// Gives 0 until the first sample exists. A local time of 50 with an offset of 950 gives 1000.
double RoomClient::ServerTime() const {
  std::lock_guard lock(shared_->mutex);
  const auto offset = shared_->clock.Offset();
  return offset ? Seconds(std::chrono::steady_clock::now()) + *offset : 0.0;
}

std::optional<double> RoomClient::RoundTrip() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->clock.RoundTrip();
}

void RoomClient::BeforeUpdate(Engine&) {
  if (state_ == State::Disconnected || state_ == State::Connecting) return;
  const auto now = std::chrono::steady_clock::now();
  if (now >= nextPing_) {
    const std::int64_t id = nextId_++;
    // The send time comes from the transport's callback, not from this line, so that waiting
    // before the send does not lengthen the measured round trip.
    transport_->Send(Json{{"op", "time"}, {"id", id}}.dump(), [weak = std::weak_ptr<Shared>(shared_), id](auto at) {
      if (auto shared = weak.lock()) {
        std::lock_guard lock(shared->mutex);
        // Ids grow, so the first entry of the map is the oldest; a 33rd unanswered ping pushes it
        // out.
        shared->pingsSent[id] = Seconds(at);
        while (shared->pingsSent.size() > 32) shared->pingsSent.erase(shared->pingsSent.begin());
      }
    });
    // The count is tested before it is lowered: starting from 8, pings go out at about 0, 50 and
    // so on up to 400 ms, nine in all, and the next follows after 2 s.
    nextPing_ = now + (quickPings_ > 0 ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(kQuickPingSpacing)
                                       : std::chrono::duration_cast<std::chrono::steady_clock::duration>(kPingSpacing));
    if (quickPings_ > 0) --quickPings_;
  }
  // Counts are asked for only between rooms, not while joining or inside one.
  if (state_ == State::Connected && now >= nextStats_) {
    Send({{"op", "stats"}});
    nextStats_ = now + kStatsSpacing;
  }
}

}  // namespace SnapOpen::engine

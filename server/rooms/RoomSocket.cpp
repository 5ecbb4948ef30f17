// The room service's sockets: the upgrade (ticket check first, then the WebSocket
// handshake) and one session per socket. The only translation unit of the service
// that includes Beast.
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <mutex>

#include "api/ApiError.h"
#include "api/JsonInput.h"
#include "api/JsonLog.h"
#include "rooms/RoomService.h"

namespace SnapOpen::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
// The socket names its strand's own type: an executor held as any_io_executor is
// allocated anew at every copy, and an asynchronous write copies it many times.
using Strand = asio::strand<asio::io_context::executor_type>;
using Socket = asio::basic_stream_socket<tcp, Strand>;

// Marks the offered subprotocol that carries a ticket. Upgrade echoes only an exact kSubprotocol,
// so a ticket is not sent back in the handshake answer.
constexpr std::string_view kBearerProtocol = "bearer.";
// What this node answers, for clients that fall back on older nodes.
const Json kOperations = {"time",  "stats", "setPlayer",  "create",     "join", "joinRandom",
                          "joinOrCreate", "leave", "setRoom", "startMatch", "rpc"};
// A socket superseded by a newer one of the same player.
constexpr std::uint16_t kReplacedCode = 4000;
// How long a closing node waits for a client to answer its close frame.
constexpr std::chrono::seconds kGoodbyeTime{1};

// The comma-separated values of a header, trimmed.
std::vector<std::string> ListValues(const std::optional<std::string>& header) {
  // Empty items are dropped: "a, b ,,c" gives a, b and c, and a missing header gives an empty
  // list.
  std::vector<std::string> values;
  if (!header) return values;
  std::string_view rest = *header;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) values.emplace_back(item);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return values;
}

// Looks in the Authorization header first, then among the offered subprotocols, because a
// browser's WebSocket API cannot set an Authorization header. An Authorization header of another
// scheme does not end the search.
std::optional<std::string> Ticket(const HttpRequest& request) {
  // "bearer " is 7 characters, so the size must be above 7 for a ticket to follow: "Bearer abc"
  // gives "abc". The scheme is compared in lower case because HTTP authentication schemes ignore
  // case.
  if (auto header = request.Header("authorization"); header && header->size() > 7) {
    std::string scheme = header->substr(0, 7);
    // The cast to unsigned char comes first because tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "bearer ") return header->substr(7);
  }
  for (const auto& offered : ListValues(request.Header("sec-websocket-protocol")))
    if (offered.starts_with(kBearerProtocol)) return offered.substr(kBearerProtocol.size());
  return std::nullopt;
}

// Answers an upgrade with a plain HTTP error and ends the connection. The write blocks, so it runs
// on the caller's thread: Upgrade's own, or the blocking pool's once the ticket is being checked.
void Refuse(Socket& socket, http::status status, std::string_view code, std::string_view message,
            bool askForTicket = false) {
  http::response<http::string_body> response{status, 11};
  response.set(http::field::server, "snapopen-server");
  response.set(http::field::content_type, "application/json");
  if (askForTicket) response.set(http::field::www_authenticate, "Bearer");
  response.body() = Json{{"error", {{"code", code}, {"message", message}}}}.dump();
  response.keep_alive(false);
  // Sets Content-Length from the body, so it must come after the body is filled.
  response.prepare_payload();
  // One error code is reused and not looked at: the socket is closed whether or not the client got
  // the answer.
  beast::error_code ec;
  http::write(socket, response, ec);
  socket.shutdown(Socket::shutdown_both, ec);
  socket.close(ec);
}

// One player's socket after the ticket check. Its handlers run on the socket's strand, so its
// state needs no lock except the inbox, which rooms fill from their own strands. Each pending
// operation holds a shared_ptr to the session, which keeps it alive until the last one ends. Shut
// begins the end of a session and Finish completes it, once.
class RoomSession final : public RoomPeer, public std::enable_shared_from_this<RoomSession> {
 public:
  RoomSession(RoomService& service, Socket socket, std::string playerId, std::string remote)
      : service_(service), ws_(std::move(socket)), playerId_(std::move(playerId)), remote_(std::move(remote)) {
    const auto& settings = service_.settings();
    // The bucket starts full, so a client may send its opening burst at once.
    tokens_ = settings.messagesPerSecond * 2;
    refilled_ = std::chrono::steady_clock::now();
    // Counted from construction, before the handshake. Finish takes it off again, also when the
    // handshake fails.
    service_.metrics().connections.fetch_add(1, RoomMetrics::kRelaxed);
  }

  // Goes on on the socket's strand.
  void Start(http::request<http::empty_body> request, std::string subprotocol) {
    asio::dispatch(ws_.get_executor(),
                   [self = shared_from_this(), request = std::move(request), subprotocol = std::move(subprotocol)]() mutable {
                     self->Run(std::move(request), std::move(subprotocol));
                   });
  }

  // May be called from any thread. Only the call that finds no task pending posts one; later
  // frames join the same batch. The post happens after the lock is released, so TakeInbox never
  // waits on it.
  void Deliver(RoomFrame frame) override {
    {
      std::lock_guard lock(inboxMutex_);
      inbox_.push_back(std::move(frame));
      if (inboxPosted_) return;
      inboxPosted_ = true;
    }
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->TakeInbox(); });
  }

  // Ends the wait that a join or create began with paused_. A null room means the request failed,
  // and the socket just reads on.
  void JoinDone(std::shared_ptr<Room> room, int actor) override {
    asio::dispatch(ws_.get_executor(), [self = shared_from_this(), room = std::move(room), actor]() mutable {
      // The socket ended while the join was under way. Finish had no room to tell then, so the
      // room hears of the loss here; otherwise the player would keep a place with no socket behind
      // it.
      if (self->finished_) {
        if (room)
          asio::post(room->strand(), [room, actor, peer = self.get()] { room->Disconnected(actor, peer); });
        return;
      }
      // A socket that is closing but not finished takes the room too: Read returns at once, and
      // Finish later reports the loss to the room.
      self->room_ = std::move(room);
      self->actor_ = actor;
      self->paused_ = false;
      self->Read();
    });
  }

  void Close(DisconnectCause cause) override {
    asio::dispatch(ws_.get_executor(), [self = shared_from_this(), cause] { self->Shut(cause); });
  }

 private:
  void Run(http::request<http::empty_body> request, std::string subprotocol) {
    const auto& settings = service_.settings();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(10);
    timeout.idle_timeout = std::chrono::seconds(settings.heartbeatSeconds);
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.set_option(websocket::stream_base::decorator([subprotocol](websocket::response_type& response) {
      response.set(http::field::server, "snapopen-server");
      // The subprotocol is named only when the client offered it, since a WebSocket server may
      // select nothing else.
      if (!subprotocol.empty()) response.set(http::field::sec_websocket_protocol, subprotocol);
    }));
    // A longer message fails the read, so OnRead ends the session rather than answering with an
    // error.
    ws_.read_message_max(settings.maxMessageBytes);
    ws_.auto_fragment(false);
    ws_.text(true);
    // While this is set, Shut only cuts the socket and leaves Finish to OnAccept, which the cut
    // handshake still calls.
    reading_ = true;  // the handshake reads
    auto self = shared_from_this();
    // The shared copy keeps the request alive until the handshake completes, as the handler holds
    // it too.
    auto held = std::make_shared<http::request<http::empty_body>>(std::move(request));
    ws_.async_accept(*held, [self, held](beast::error_code ec) { self->OnAccept(ec); });
  }

  // Frames from rooms gather in an inbox that one posted task moves to the write queue,
  // so a busy socket costs one task per batch rather than one per frame.
  void OnAccept(beast::error_code ec) {
    reading_ = false;
    if (ec) return Finish(closing_ ? cause_ : DisconnectCause::Error);
    // Comes after the handshake has succeeded, so a failed upgrade does not push out the player's
    // working socket.
    service_.Attach(playerId_, shared_from_this());
    const auto& settings = service_.settings();
    Push(RoomProtocol::Encode({{"op", "welcome"},
                               {"v", RoomProtocol::kVersion},
                               {"region", settings.region},
                               {"node", service_.nodeId()},
                               {"playerId", playerId_},
                               {"t", service_.Now()},
                               {"rooms", service_.RoomCount()},
                               {"players", service_.PlayersOnline()},
                               {"rejoinSeconds", settings.rejoinSeconds},
                               {"ops", kOperations},
                               {"limits",
                                {{"maxPlayersPerRoom", settings.maxPlayersPerRoom},
                                 {"maxMessageBytes", settings.maxMessageBytes},
                                 {"messagesPerSecond", settings.messagesPerSecond},
                                 {"maxPropertyBytes", settings.maxPropertyBytes}}}}));
    JsonLog::Write(spdlog::level::debug, "room_socket_opened", {{"playerId", playerId_}, {"remote", remote_}});
    Read();
  }

  void Read() {
    // Beast allows one read at a time on a stream. With this guard, callers may ask for the next
    // read without knowing whether one is already pending.
    if (finished_ || closing_ || reading_) return;
    reading_ = true;
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    reading_ = false;
    if (ec) {
      // A session that is already closing keeps the cause it was closed for, since cutting the
      // socket itself makes the read fail. Otherwise a close frame or the end of the stream counts
      // as Closed, and silence as Timeout.
      DisconnectCause cause = DisconnectCause::Error;
      if (closing_) cause = cause_;
      else if (ec == websocket::error::closed || ec == asio::error::eof) cause = DisconnectCause::Closed;
      else if (ec == beast::error::timeout) cause = DisconnectCause::Timeout;
      return Finish(cause);
    }
    service_.metrics().messagesIn.fetch_add(1, RoomMetrics::kRelaxed);
    const bool text = ws_.got_text();
    const auto data = buffer_.cdata();
    const std::string_view body(static_cast<const char*>(data.data()), data.size());
    // A deep frame is refused before the parser, which recurses once per level.
    const bool tooDeep = text && JsonInput::NestingDepth(body, RoomProtocol::kMaxDepth) > RoomProtocol::kMaxDepth;
    // Parsed and released before it is handled: a join may start the next read at once.
    Json message = text && !tooDeep ? Json::parse(body, nullptr, false) : Json();
    // `body` points into the buffer, so nothing may use it from here on.
    buffer_.consume(buffer_.size());
    // One large message would otherwise keep its memory for the socket's whole life.
    if (buffer_.capacity() > 4096) buffer_.shrink_to_fit();
    if (!text)
      Push(RoomProtocol::Error(-1, "", "bad_message", "messages must be text frames holding a JSON object"));
    else if (Admit(message)) {
      // The check comes after Admit, so a message nested too deep still costs a token.
      if (tooDeep)
        Push(RoomProtocol::Error(-1, "", "bad_message",
                                 "a message may nest lists and objects at most " +
                                     std::to_string(RoomProtocol::kMaxDepth) + " deep"));
      else
        Handle(std::move(message));
    }
    // When JoinDone has already run inside Handle, paused_ is false again and a read is pending;
    // Read then returns without starting a second one.
    if (!paused_) Read();
  }

  // The per-socket message rate, as a token bucket with bursts of twice the rate.
  bool Admit(const Json& message) {
    const double rate = service_.settings().messagesPerSecond;
    if (rate <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    // With a rate of 100 the bucket holds 200. Of 250 messages sent at one instant, 200 pass and
    // 50 are refused; half a second later 50 tokens are back. A refused message takes no token, so
    // refusals do not delay the refill.
    tokens_ = std::min(rate * 2, tokens_ + rate * std::chrono::duration<double>(now - refilled_).count());
    refilled_ = now;
    if (tokens_ >= 1) {
      tokens_ -= 1;
      return true;
    }
    // The refusal answers the request, so a client waiting for it learns at once.
    Push(RoomProtocol::Error(RoomProtocol::RequestId(message), RoomProtocol::Op(message), "rate_limited",
                             "too many messages; this one was dropped"));
    return false;
  }

  // Checks a request and either answers it here, hands it to the service (joins), or posts it to
  // the room's strand. Shape and limits are checked on this side, so a malformed request is
  // answered without reaching the room.
  void Handle(Json message) {
    // Text that is not JSON arrives as a discarded value, because the parse was told not to throw.
    if (message.is_discarded() || !message.is_object())
      return Push(RoomProtocol::Error(-1, "", "bad_message", "a message must be a JSON object"));
    const auto op = message.find("op");
    if (op == message.end() || !op->is_string())
      return Push(RoomProtocol::Error(RoomProtocol::RequestId(message), "", "bad_message",
                                      "a message needs \"op\", a string"));
    const std::string name = op->get<std::string>();
    const std::int64_t id = RoomProtocol::RequestId(message);
    auto fail = [&](std::string_view code, std::string_view why) { Push(RoomProtocol::Error(id, name, code, why)); };
    // Checked before any operation runs, so nothing is done for a request whose answer could not
    // be matched to it.
    if (id == RoomProtocol::kBadId)
      return fail("bad_message", "\"id\" must be a whole number from 0 to 2^53-1");

    if (name == "time") {
      Json answer = {{"op", "time"}, {"t", service_.Now()}};
      // A negative id means the request carried none, so the answer leaves out "re".
      if (id >= 0) answer["re"] = id;
      return Push(RoomProtocol::Encode(answer));
    }
    if (name == "stats") {
      Json answer = {{"op", "stats"},
                     {"rooms", service_.RoomCount()},
                     {"players", service_.PlayersOnline()},
                     {"region", service_.settings().region}};
      if (id >= 0) answer["re"] = id;
      return Push(RoomProtocol::Encode(answer));
    }
    if (name == "setPlayer") {
      Problem problem;
      if (!TakePlayer(message, problem)) return fail(problem.code, problem.text);
      // Outside a room the update stays in nickname_ and props_, which the next join hands to the
      // Joiner.
      if (!room_) return;
      const auto props = message.find("props");
      const auto nickname = message.find("name");
      // The room gets only the changes, not the merged table, and a null name when the nickname
      // was not part of the request.
      Json changes = props == message.end() ? Json::object() : *props;
      std::optional<Json> newName;
      if (nickname != message.end()) newName = *nickname;
      return Post([changes = std::move(changes), newName = std::move(newName)](Room& room, int actor) {
        room.SetPlayer(actor, changes, newName ? &*newName : nullptr);
      });
    }
    if (name == "create" || name == "join" || name == "joinRandom" || name == "joinOrCreate") {
      if (room_) return fail("already_in_room", "leave the current room first");
      Problem problem;
      if (const auto player = message.find("player"); player != message.end()) {
        if (!player->is_object()) return fail("bad_message", "\"player\" must be an object");
        // A join's "player" replaces the whole property table. Without "player", the table and
        // nickname set earlier are used.
        if (!TakePlayer(*player, problem, true)) return fail(problem.code, problem.text);
      }
      Joiner joiner{shared_from_this(), playerId_, nickname_, props_, id, name};
      if (const auto unreachable = message.find("unreachable"); unreachable != message.end() && name != "create") {
        if (!unreachable->is_string()) return fail("bad_message", "\"unreachable\" must be a node's address");
        joiner.unreachable = unreachable->get<std::string>();
      }
      if (name == "joinRandom") {
        // paused_ is set before the service is called, here and in the three calls below. JoinDone
        // may run inside that call, and setting the flag afterwards would undo its reset and stop
        // reading for good. It also comes after the checks, because a refused request must leave
        // the socket reading.
        paused_ = true;
        return service_.JoinRandom(std::move(joiner));
      }
      const auto roomName = message.find("room");
      if (name == "joinOrCreate") {
        // The room to open if no existing one has a place. Its name is optional here, unlike in
        // "create" and "join", but must be valid when given.
        NewRoom& wanted = joiner.newRoom;
        wanted.options.maxPlayers = service_.settings().maxPlayersPerRoom;
        if (roomName != message.end() &&
            (!roomName->is_string() || !RoomProtocol::ValidRoomName(roomName->get_ref<const std::string&>())))
          return fail("bad_room_name", "\"room\" must be 1 to 64 bytes of text");
        if (roomName != message.end()) wanted.name = roomName->get<std::string>();
        if (!ReadOptions(message, wanted.options, wanted.props, problem)) return fail(problem.code, problem.text);
        paused_ = true;
        return service_.JoinOrCreate(std::move(joiner));
      }
      if (roomName == message.end() || !roomName->is_string() ||
          !RoomProtocol::ValidRoomName(roomName->get_ref<const std::string&>()))
        return fail("bad_room_name", "\"room\" must be 1 to 64 bytes of text");
      if (name == "join") {
        const auto rejoin = message.find("rejoin");
        if (rejoin != message.end() && !rejoin->is_boolean()) return fail("bad_message", "\"rejoin\" must be true or false");
        joiner.rejoin = rejoin != message.end() && rejoin->get<bool>();
        paused_ = true;
        return service_.Join(std::move(joiner), roomName->get<std::string>());
      }
      RoomOptions options;
      options.maxPlayers = service_.settings().maxPlayersPerRoom;
      Json props = Json::object();
      if (!ReadOptions(message, options, props, problem)) return fail(problem.code, problem.text);
      paused_ = true;
      return service_.Create(std::move(joiner), roomName->get<std::string>(), options, std::move(props));
    }
    // Past this point room_ is set. An operation that needs a room gets its own error here, so a
    // client can tell it from a misspelt one.
    if (!room_) {
      if (name == "leave" || name == "setRoom" || name == "rpc" || name == "startMatch")
        return fail("not_in_room", "join a room first");
      return fail("unknown_op", "there is no operation \"" + name + "\" in version 1");
    }
    if (name == "leave") {
      if (const auto inactive = message.find("inactive"); inactive != message.end() && !inactive->is_boolean())
        return fail("bad_message", "\"inactive\" must be true or false");
      // room_ is emptied at once, so the client may send its next join without waiting for the
      // answer. The room answers the leave itself, using `id`. Work posted to its strand earlier
      // by this socket, such as an rpc, still runs first.
      auto room = std::move(room_);
      asio::post(room->strand(), [room, actor = actor_, id] { room->Leave(actor, id); });
      actor_ = 0;
      return;
    }
    if (name == "setRoom") {
      std::string problem;
      if (!CheckRoomUpdate(message, problem)) return fail("bad_message", problem);
      // These keys are refused before the update reaches the room, so the server stays the only
      // writer of a match's start.
      if (const auto props = message.find("props"); props != message.end() && Room::WritesReserved(*props))
        return fail("reserved_property", "start, starttime, randomSeed and matchId are written by startMatch only");
      return Post([message = std::move(message)](Room& room, int actor) { room.SetRoom(actor, message); });
    }
    if (name == "startMatch") {
      if (const auto props = message.find("props"); props != message.end()) {
        if (!RoomProtocol::ValidProperties(*props))
          return fail("bad_message", "\"props\" must be an object with keys of 1 to 64 bytes");
        if (Room::WritesReserved(*props))
          return fail("reserved_property", "start, starttime, randomSeed and matchId are the server's to write");
      }
      return Post([message = std::move(message)](Room& room, int actor) { room.StartMatch(actor, message); });
    }
    if (name == "rpc") {
      const auto view = message.find("view");
      const auto call = message.find("name");
      auto args = message.find("args");
      if (view == message.end() || !view->is_number_integer()) return fail("bad_message", "\"view\" must be an integer");
      if (call == message.end() || !call->is_string() || call->get_ref<const std::string&>().empty() ||
          call->get_ref<const std::string&>().size() > RoomProtocol::kMaxKeyBytes)
        return fail("bad_message", "\"name\" must be 1 to 64 bytes of text");
      // A call without arguments is given an empty list, so the room's code finds "args" to be a
      // list in each message it gets.
      if (args == message.end()) message["args"] = Json::array();
      else if (!args->is_array() || args->size() > RoomProtocol::kMaxRpcArgs)
        return fail("bad_message", "\"args\" must be a list of at most 16 values");
      return Post([message = std::move(message)](Room& room, int actor) { room.Call(actor, message); });
    }
    fail("unknown_op", "there is no operation \"" + name + "\" in version 1");
  }

  // Runs `work` on the room's strand; room_ must be set. The room and the actor are copied into
  // the task, so it still reaches the right room if this socket leaves or dies before it runs.
  template <class F>
  void Post(F work) {
    asio::post(room_->strand(), [room = room_, actor = actor_, work = std::move(work)] { work(*room, actor); });
  }

  // Why a request is refused: bad_message unless a limit says otherwise.
  struct Problem {
    std::string code = "bad_message";
    std::string text;
    // Returns false so that a check can record the problem and fail in one statement.
    bool Set(std::string why, std::string refusal = "bad_message") {
      text = std::move(why);
      code = std::move(refusal);
      return false;
    }
  };

  // Takes "name" and "props" of a player update into this socket's copy; `replace`
  // swaps the whole table (a join's), else the changes are merged.
  bool TakePlayer(const Json& source, Problem& problem, bool replace = false) {
    // Everything is checked before anything is stored, so a refused update leaves the nickname and
    // the properties as they were.
    const auto nickname = source.find("name");
    const auto props = source.find("props");
    if (nickname != source.end()) {
      if (!nickname->is_string()) return problem.Set("\"name\" must be a string");
      const auto& text = nickname->get_ref<const std::string&>();
      // An empty nickname skips the display-name rules and is stored as it is.
      if (!text.empty())
        if (auto why = service_.NicknameProblem(text)) return problem.Set(*why);
    }
    Json merged = replace ? Json::object() : props_;
    if (props != source.end()) {
      if (!RoomProtocol::ValidProperties(*props)) return problem.Set("\"props\" must be an object with keys of 1 to 64 bytes");
      RoomProtocol::Merge(merged, *props);
      // The merged table is measured, not the change. With the default limit of 8192 bytes, a
      // table of 8000 refuses a new key that adds 300.
      if (RoomProtocol::EncodedSize(merged) > service_.settings().maxPropertyBytes)
        return problem.Set("the player's properties would exceed the size limit", "props_too_large");
    }
    if (nickname != source.end()) nickname_ = nickname->get<std::string>();
    if (props != source.end() || replace) props_ = std::move(merged);
    return true;
  }

  // Overwrites only the options the message names; the caller fills in the defaults first.
  bool ReadOptions(const Json& message, RoomOptions& options, Json& props, Problem& problem) const {
    for (const char* flag : {"visible", "open"}) {
      const auto it = message.find(flag);
      if (it == message.end()) continue;
      if (!it->is_boolean()) return problem.Set(std::string("\"") + flag + "\" must be true or false");
      (std::string_view(flag) == "visible" ? options.visible : options.open) = it->get<bool>();
    }
    if (const auto limit = message.find("maxPlayers"); limit != message.end()) {
      const int most = service_.settings().maxPlayersPerRoom;
      // The range is checked at 64 bits before the value is narrowed. 4294967297 would become 1 as
      // a 32-bit int and pass. A fraction such as 4.0 is no integer and is refused too.
      if (!limit->is_number_integer() || limit->get<std::int64_t>() < 1 || limit->get<std::int64_t>() > most)
        return problem.Set("\"maxPlayers\" must be a whole number from 1 to " + std::to_string(most));
      options.maxPlayers = limit->get<int>();
    }
    if (const auto table = message.find("props"); table != message.end()) {
      if (!RoomProtocol::ValidProperties(*table)) return problem.Set("\"props\" must be an object with keys of 1 to 64 bytes");
      RoomProtocol::Merge(props, *table);
      if (RoomProtocol::EncodedSize(props) > service_.settings().maxPropertyBytes)
        return problem.Set("the room's properties exceed the size limit", "props_too_large");
    }
    return true;
  }

  // Each failure uses the comma operator to store the text and return false. "expected" is only a
  // condition, so a message with nothing else to change is refused.
  static bool CheckRoomUpdate(const Json& message, std::string& problem) {
    bool any = false;
    for (const char* flag : {"open", "visible"}) {
      const auto it = message.find(flag);
      if (it == message.end()) continue;
      if (!it->is_boolean()) return problem = std::string("\"") + flag + "\" must be true or false", false;
      any = true;
    }
    if (const auto props = message.find("props"); props != message.end()) {
      if (!RoomProtocol::ValidProperties(*props)) return problem = "\"props\" must be an object with keys of 1 to 64 bytes", false;
      any = true;
    }
    if (const auto expected = message.find("expected"); expected != message.end() && !expected->is_object())
      return problem = "\"expected\" must be an object", false;
    if (!any) return problem = "setRoom needs \"props\", \"open\" or \"visible\"", false;
    return true;
  }

  void TakeInbox() {
    std::vector<RoomFrame> batch;
    {
      std::lock_guard lock(inboxMutex_);
      // Swapping keeps the lock short, so a room calling Deliver does not wait while frames are
      // queued. The flag is reset under the same lock, so a frame arriving just after posts a new
      // task.
      batch.swap(inbox_);
      inboxPosted_ = false;
    }
    // Runs without the lock, since Enqueue may close the whole session.
    for (auto& frame : batch) Enqueue(std::move(frame));
  }

  // An answer of this socket's own goes after every frame delivered before it.
  void Push(RoomFrame frame) {
    // Without this, an answer could overtake room frames still in the inbox. The task already
    // posted for them then finds the inbox empty, or holding only newer frames.
    TakeInbox();
    Enqueue(std::move(frame));
  }

  void Enqueue(RoomFrame frame) {
    if (finished_ || closing_) return;
    // Entries before head_ are already written, so only the rest count: 10 entries with head_ at 7
    // leave 3 waiting. The frame being written is one of them. At the limit the new frame is
    // dropped with the socket.
    if (queue_.size() - head_ >= service_.settings().maxQueuedMessages) return Shut(DisconnectCause::SlowConsumer);
    queue_.push_back(std::move(frame));
    if (!writing_) Write();
  }

  // Beast allows one write at a time. The frame stays in queue_[head_] until OnWrite, because the
  // write reads from its memory.
  void Write() {
    writing_ = true;
    ws_.async_write(asio::buffer(*queue_[head_]),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(beast::error_code ec) {
    writing_ = false;
    if (ec) {
      saidGoodbye_ = true;  // nobody left to hear it
      return Shut(DisconnectCause::Error);
    }
    // Frees the written frame but leaves its slot, so the others need not move up. The slots go
    // when the queue has drained.
    queue_[head_++].reset();
    // The close frame goes ahead of the frames still queued, which are not sent any more.
    if (goodbyeDue_) return SayGoodbye();
    if (head_ == queue_.size()) {
      queue_.clear();
      if (queue_.capacity() > 64) queue_.shrink_to_fit();
      head_ = 0;
      return;
    }
    if (!closing_) Write();
  }

  // May be called again at any stage. The first cause is kept, and later calls only carry the
  // closing forward: for a goodbye, first to send it and then, from the handler of async_close, to
  // cut the socket.
  void Shut(DisconnectCause cause) {
    if (finished_) return;
    if (!closing_) {
      closing_ = true;
      cause_ = cause;
    }
    // A node going down says so, so a client tells a restart from a network fault; a
    // replaced socket is told so, so its client does not reconnect.
    if ((cause_ == DisconnectCause::Shutdown || cause_ == DisconnectCause::Replaced) && !saidGoodbye_) {
      if (!goodbyeDue_) {
        goodbyeDue_ = true;
        // With a write in progress, OnWrite sends the goodbye instead. writing_ also stays set
        // during the close handshake, so another Shut does not start a second one.
        if (!writing_) SayGoodbye();
      }
      return;
    }
    beast::error_code ec;
    ws_.next_layer().shutdown(Socket::shutdown_both, ec);
    ws_.next_layer().close(ec);
    // Closing the socket makes a pending read or handshake complete with an error, and its handler
    // calls Finish with cause_. Only when none is pending is Finish called here.
    if (!reading_) Finish(cause_);
  }

  // Sends the close frame after the write in progress and waits a moment for the
  // answer; then the socket is cut either way.
  void SayGoodbye() {
    goodbyeDue_ = false;
    writing_ = true;
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = kGoodbyeTime;
    // Turns off the idle timer, so only the one-second limit of the close handshake applies.
    timeout.idle_timeout = websocket::stream_base::none();
    ws_.set_option(timeout);
    const auto reason = cause_ == DisconnectCause::Replaced
                            ? websocket::close_reason(static_cast<websocket::close_code>(kReplacedCode), "replaced")
                            : websocket::close_reason(websocket::close_code::service_restart, "service restart");
    ws_.async_close(reason,
                    [self = shared_from_this()](beast::error_code) {
                      self->writing_ = false;
                      // Set whether or not the client answered. This lets the Shut below pass the
                      // goodbye branch and cut the socket.
                      self->saidGoodbye_ = true;
                      self->Shut(self->cause_);
                    });
  }

  // The single end of a session. It may be reached from a read, the handshake or Shut, so
  // finished_ lets just the first call through and the room, the metrics and the connection count
  // are each updated once.
  void Finish(DisconnectCause cause) {
    if (finished_) return;
    finished_ = true;
    if (room_) {
      auto room = std::move(room_);
      // The room is told of a lost socket, not of a leave: Disconnected, where "leave" posts
      // Leave.
      asio::post(room->strand(), [room, actor = actor_, peer = this] { room->Disconnected(actor, peer); });
    }
    beast::error_code ec;
    ws_.next_layer().close(ec);
    queue_.clear();
    service_.Detach(playerId_, this);
    service_.metrics().Disconnected(cause);
    service_.metrics().connections.fetch_sub(1, RoomMetrics::kRelaxed);
    JsonLog::Write(spdlog::level::debug, "room_socket_closed",
                   {{"playerId", playerId_}, {"cause", RoomMetrics::CauseName(cause)}});
  }

  RoomService& service_;
  // The stream's executor is the strand, so the completion handlers above run on it one after
  // another.
  websocket::stream<Socket> ws_;
  beast::flat_buffer buffer_;
  // Frames in sending order; those before head_ are already written and empty.
  std::vector<RoomFrame> queue_;
  std::size_t head_ = 0;
  // Guards inbox_ and inboxPosted_, the members that other threads touch through Deliver.
  std::mutex inboxMutex_;
  std::vector<RoomFrame> inbox_;
  bool inboxPosted_ = false;
  bool writing_ = false;
  // A read or the handshake is pending; its handler must run before Finish does.
  bool reading_ = false;
  // A join or create is under way, and no further message is read until JoinDone.
  bool paused_ = false;
  bool closing_ = false;
  bool finished_ = false;
  // A goodbye is waiting for the write in progress to end.
  bool goodbyeDue_ = false;
  bool saidGoodbye_ = false;
  DisconnectCause cause_ = DisconnectCause::Closed;
  std::shared_ptr<Room> room_;
  // This player's number in room_, meaningful only while room_ is set.
  int actor_ = 0;
  std::string playerId_;
  std::string remote_;
  std::string nickname_;
  Json props_ = Json::object();
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilled_;
};

}  // namespace

// Turns a raw socket into a session. Cheap checks run on the calling thread, in the order path,
// version, ticket, connection limit. The ticket is then checked on the blocking pool, because the
// store may be slow, and the session goes on on its strand.
void RoomService::Upgrade(HttpRequest request, int socketHandle) {
  // Asio must be told the protocol family when it adopts a socket, so the family is read back from
  // the socket itself.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
  boost::system::error_code ec;
  Socket socket(asio::make_strand(NextIo()));
  socket.assign(address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), socketHandle, ec);
  if (ec) {
    ::close(socketHandle);
    // Asio did not take the handle, so it is closed by hand. From here on the Socket owns it and
    // closes it.
    return;
  }
  // Small frames go out at once: a room's messages are latency-bound.
  socket.set_option(tcp::no_delay(true), ec);
  auto refuse = [this](Socket& s, http::status status, std::string_view code, std::string_view text,
                       bool ticket = false) {
    metrics_.refusedUpgrades.fetch_add(1, RoomMetrics::kRelaxed);
    Refuse(s, status, code, text, ticket);
  };
  if (stopping_ || !started_)
    return refuse(socket, http::status::service_unavailable, "draining", "the room service is not running");
  const auto question = request.target.find('?');
  const std::string path = request.target.substr(0, question);
  if (path != RoomProtocol::kPath)
    return refuse(socket, http::status::not_found, "route_not_found", "WebSocket connections go to /rooms");
  // The version may be left out, but a query must match exactly: with version 1, "/rooms" and
  // "/rooms?v=1" pass, while "/rooms?" and "/rooms?v=1&a=b" are refused.
  if (question != std::string::npos) {
    const std::string query = request.target.substr(question + 1);
    if (query != "v=" + std::to_string(RoomProtocol::kVersion))
      return refuse(socket, http::status::bad_request, "unsupported_version",
                    "this server speaks version 1 of the room protocol: connect to /rooms?v=1");
  }
  const auto ticket = Ticket(request);
  if (!ticket)
    return refuse(socket, http::status::unauthorized, "unauthorized",
                  "send the session ticket as \"Authorization: Bearer <ticket>\" or the subprotocol bearer.<ticket>",
                  true);
  if (static_cast<std::size_t>(metrics_.connections.load()) >= settings_.maxConnections)
    return refuse(socket, http::status::service_unavailable, "too_many_connections",
                  "this node holds as many sockets as it may; try again later");

  std::string subprotocol;
  for (const auto& offered : ListValues(request.Header("sec-websocket-protocol")))
    if (offered == RoomProtocol::kSubprotocol) subprotocol = offered;
  auto held = std::make_shared<Socket>(std::move(socket));
  asio::post(blocking_, [this, held, request = std::move(request), ticket = *ticket, subprotocol,
                         refuse]() mutable {
    std::string playerId;
    try {
      playerId = dependencies_.authenticate(ticket);
    } catch (const ApiError& e) {
      // Only a 401 blames the ticket. Any other failure is the store's and answers 503, so a
      // client does not throw away a ticket that may still be good.
      if (e.Status() == 401)
        return refuse(*held, http::status::unauthorized, "unauthorized", e.what(), true);
      return refuse(*held, http::status::service_unavailable, "store_unavailable", "the store does not answer");
    } catch (const std::exception&) {
      return refuse(*held, http::status::service_unavailable, "store_unavailable", "the store does not answer");
    }
    // Beast checks the handshake on its own request type, so the one already read is rebuilt.
    // insert keeps a header that appears twice as two fields, where set would keep only the last.
    http::request<http::empty_body> upgrade;
    upgrade.method_string(request.method);
    upgrade.target(request.target);
    upgrade.version(11);
    for (const auto& [name, value] : request.headers) upgrade.insert(name, value);
    // The socket moves into the session, so `held` must not be used to refuse after this.
    auto session = std::make_shared<RoomSession>(*this, std::move(*held), playerId, request.remoteAddress);
    session->Start(std::move(upgrade), std::move(subprotocol));
  });
}

}  // namespace SnapOpen::server

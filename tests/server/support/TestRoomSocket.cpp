/*
 * Reaches the room service in three ways. TestRoomSocket is a full client: transport callbacks put
 * parsed messages into a shared inbox under a mutex, and the test's thread waits there for them.
 * SilentRoomSocket does the upgrade by hand on a plain TCP socket and reads and writes raw frames,
 * so nothing is answered on its behalf. UpgradeStatus tries one upgrade and reports the HTTP
 * status.
 */
#include "server/support/TestRoomSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/rooms/WebSocketTransport.h"

namespace SnapOpen::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

TestRoomSocket::TestRoomSocket(std::uint16_t port, const std::string& ticket, std::string target)
    : TestRoomSocket(port, Headers{{"Authorization", "Bearer " + ticket}}, std::move(target)) {}

TestRoomSocket::TestRoomSocket(std::uint16_t port, Headers headers, std::string target) {
  Open(port, std::move(headers), target);
}

TestRoomSocket::~TestRoomSocket() = default;

// Returns once the server's welcome has arrived. A refused or closed connection therefore shows up
// as an exception from the constructor.
void TestRoomSocket::Open(std::uint16_t port, Headers headers, const std::string& target) {
  transport_ = std::make_unique<engine::WebSocketTransport>();
  engine::WebSocketTransport::Handlers handlers;
  // The callbacks hold the inbox weakly, so one that comes after this object is gone finds nothing
  // and does nothing.
  std::weak_ptr<Inbox> weak = inbox_;
  handlers.text = [weak](std::string text, engine::WebSocketTransport::TimePoint) {
    if (auto inbox = weak.lock()) {
      std::lock_guard lock(inbox->mutex);
      inbox->messages.push_back(Json::parse(text));
      inbox->arrived.notify_all();
    }
  };
  handlers.closed = [weak](std::string cause) {
    if (auto inbox = weak.lock()) {
      std::lock_guard lock(inbox->mutex);
      inbox->closed = cause;
      inbox->arrived.notify_all();
    }
  };
  transport_->Open("ws://127.0.0.1:" + std::to_string(port) + target, std::move(headers), std::move(handlers),
                   std::chrono::seconds(5), std::chrono::seconds(30));
  welcome_ = Next();
  if (welcome_.value("op", "") != "welcome") throw std::runtime_error("the first message is not a welcome: " + welcome_.dump());
}

void TestRoomSocket::Send(const Json& message) { transport_->Send(message.dump()); }
void TestRoomSocket::SendText(std::string text) { transport_->Send(std::move(text)); }

Json TestRoomSocket::Next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(inbox_->mutex);
  // A message or a close ends the wait. The condition is tested before sleeping, so a message that
  // is already queued returns at once.
  if (!inbox_->arrived.wait_for(lock, timeout, [&] { return !inbox_->messages.empty() || inbox_->closed; }))
    throw std::runtime_error("no message from the room service in time");
  // Messages that came before the close are still handed out first; the close is reported when the
  // queue is empty.
  if (inbox_->messages.empty()) throw std::runtime_error("the room socket closed: " + *inbox_->closed);
  Json message = std::move(inbox_->messages.front());
  inbox_->messages.pop_front();
  return message;
}

// Messages with another op are dropped on the way. The deadline is set once, so they do not extend
// the wait: with a timeout of 1000 ms, a stray message after 300 ms leaves 700.
Json TestRoomSocket::NextOp(const std::string& op, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("no \"" + op + "\" from the room service in time");
    Json message = Next(left);
    if (message.value("op", "") == op) return message;
  }
}

// The answer is the message whose "re" equals the id sent. Anything else that arrives meanwhile is
// discarded, so a later Next will not see it.
Json TestRoomSocket::Request(Json message) {
  const std::int64_t id = nextId_++;
  message["id"] = id;
  Send(message);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("no answer to " + message.dump());
    Json answer = Next(left);
    if (answer.contains("re") && answer["re"] == id) return answer;
  }
}

std::optional<std::string> TestRoomSocket::closedBecause() {
  std::lock_guard lock(inbox_->mutex);
  return inbox_->closed;
}

Json TestRoomSocket::Create(const std::string& room, Json extra) {
  // Set after the caller's fields, so op and room override values of the same name in extra.
  extra["op"] = "create";
  extra["room"] = room;
  Json answer = Request(extra);
  if (answer.value("op", "") != "joined") throw std::runtime_error("create failed: " + answer.dump());
  return answer;
}

// The socket is built on io, so io must be declared first and outlive it.
struct SilentRoomSocket::Impl {
  asio::io_context io;
  tcp::socket socket{io};
  std::string early;  // frames that came in with the upgrade's answer
  // Reads exactly `size` bytes, the early ones first.
  bool Read(void* into, std::size_t size) {
    auto* out = static_cast<char*>(into);
    // If 10 bytes are wanted and 4 came early, those 4 are copied and removed and the other 6 are
    // read from the socket.
    const std::size_t taken = std::min(size, early.size());
    early.copy(out, taken);
    early.erase(0, taken);
    boost::system::error_code ec;
    // A connection that ends too soon gives a short count and so false, not an exception. When the
    // early bytes suffice, the socket is not touched and the call cannot block.
    return taken == size || asio::read(socket, asio::buffer(out + taken, size - taken), ec) == size - taken;
  }
};

namespace {

// The key can be a constant because ReadStatus looks at the status alone and does not check the
// accept value.
std::string UpgradeRequest(const std::string& target, const TestRoomSocket::Headers& headers) {
  std::string request = "GET " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  return request + "\r\n";
}

// The status of the upgrade's answer; what came after its header goes to `rest`.
int ReadStatus(tcp::socket& socket, std::string* rest = nullptr) {
  asio::streambuf head;
  // read_until may take in more than the header, and the count it returns ends just after the
  // blank line. The surplus is the start of the first frames and would be lost if it were not
  // passed on.
  const std::size_t headerBytes = asio::read_until(socket, head, "\r\n\r\n");
  std::string all(asio::buffers_begin(head.data()), asio::buffers_end(head.data()));
  if (rest) *rest = all.substr(headerBytes);
  std::istringstream in(all.substr(0, headerBytes));
  std::string version;
  int status = 0;
  in >> version >> status;
  return status;
}

}  // namespace

SilentRoomSocket::SilentRoomSocket(std::uint16_t port, const std::string& ticket) : impl_(std::make_unique<Impl>()) {
  impl_->socket.connect({asio::ip::make_address("127.0.0.1"), port});
  asio::write(impl_->socket, asio::buffer(UpgradeRequest("/rooms", {{"Authorization", "Bearer " + ticket}})));
  // 101 is the status of a completed upgrade; the bytes after the header go to the buffer that
  // Read empties first.
  if (ReadStatus(impl_->socket, &impl_->early) != 101) throw std::runtime_error("the silent socket was not upgraded");
}

SilentRoomSocket::~SilentRoomSocket() = default;

void SilentRoomSocket::SendFrame(int opcode, const std::string& payload) {
  std::string frame;
  // The high bit marks a complete, unfragmented message; the opcode fills the low bits.
  frame += static_cast<char>(0x80 | opcode);
  // In the seven-bit length field 126 and 127 announce a longer length field, which is not written
  // here.
  if (payload.size() >= 126) throw std::invalid_argument("short frames only");
  // The high bit says that the payload is masked, as WebSocket demands of clients. Five bytes of
  // payload give 0x85.
  frame += static_cast<char>(0x80 | payload.size());
  const char mask[4] = {1, 2, 3, 4};
  frame.append(mask, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
  asio::write(impl_->socket, asio::buffer(frame));
}

// Skips frames, pings included, without answering them. Gives the close code and reason, or
// nullopt when the connection ends with no such frame; a close frame without a code is skipped as
// well.
std::optional<std::pair<int, std::string>> SilentRoomSocket::ReadToClose() {
  for (;;) {
    unsigned char head[2];
    if (!impl_->Read(head, 2)) return std::nullopt;
    std::uint64_t length = head[1] & 0x7f;
    if (length >= 126) {
      unsigned char extended[8];
      const std::size_t bytes = length == 126 ? 2 : 8;
      if (!impl_->Read(extended, bytes)) return std::nullopt;
      length = 0;
      // The length is sent with the high byte first: 0x01 0x00 gives 256.
      for (std::size_t i = 0; i < bytes; ++i) length = (length << 8) | extended[i];
    }
    std::string payload(length, '\0');
    if (!impl_->Read(payload.data(), length)) return std::nullopt;
    // Opcode 8 is a close. Its first two bytes are the code, so 0x03 0xE8 gives 1000, and the rest
    // is the reason.
    if ((head[0] & 0x0f) == 8 && length >= 2)
      return std::pair{(static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]),
                       payload.substr(2)};
  }
}

// Returns the status whatever it is, so that refusals can be tested; the connection closes on
// return.
int UpgradeStatus(std::uint16_t port, const std::string& target, const TestRoomSocket::Headers& headers) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  asio::write(socket, asio::buffer(UpgradeRequest(target, headers)));
  return ReadStatus(socket);
}

}  // namespace SnapOpen::server

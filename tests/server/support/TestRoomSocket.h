// A room-service socket for tests: opens /rooms with a ticket, waits for the welcome,
// and hands out what the server sends in order. SilentRoomSocket upgrades by hand and
// then never reads or answers pings, like a peer that died without closing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace SnapOpen::engine {
class WebSocketTransport;
}

namespace SnapOpen::server {

class TestRoomSocket {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Throws std::runtime_error with the failure ("http 401", ...) when the socket does
  // not open and welcome.
  TestRoomSocket(std::uint16_t port, const std::string& ticket, std::string target = "/rooms");
  TestRoomSocket(std::uint16_t port, Headers headers, std::string target = "/rooms");
  ~TestRoomSocket();

  const nlohmann::json& welcome() const { return welcome_; }
  void Send(const nlohmann::json& message);
  void SendText(std::string text);
  // The next message; throws after `timeout`.
  nlohmann::json Next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Skips messages until one with this "op".
  nlohmann::json NextOp(const std::string& op, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Sends `message` with an id and returns the answer to it (a message whose "re" is the id).
  nlohmann::json Request(nlohmann::json message);
  // The close cause once the server has closed the socket, else nothing.
  std::optional<std::string> closedBecause();

  // Creates a room and returns the joined answer.
  nlohmann::json Create(const std::string& room, nlohmann::json extra = nlohmann::json::object());

 private:
  struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<nlohmann::json> messages;
    std::optional<std::string> closed;
    bool opened = false;
  };
  void Open(std::uint16_t port, Headers headers, const std::string& target);

  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::unique_ptr<engine::WebSocketTransport> transport_;
  nlohmann::json welcome_;
  std::int64_t nextId_ = 1;
};

class SilentRoomSocket {
 public:
  SilentRoomSocket(std::uint16_t port, const std::string& ticket);
  ~SilentRoomSocket();
  // Writes one client frame (masked) of the given opcode: 1 text, 2 binary.
  void SendFrame(int opcode, const std::string& payload);
  // Reads the server's frames to the end of the connection: the close frame's code and
  // reason, or nothing when the connection ended without one.
  std::optional<std::pair<int, std::string>> ReadToClose();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The status line's code of an upgrade request sent with these headers.
int UpgradeStatus(std::uint16_t port, const std::string& target, const TestRoomSocket::Headers& headers);

}  // namespace SnapOpen::server

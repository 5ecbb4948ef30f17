// One WebSocket client connection (ws:// only) on a worker thread of its own. Frames
// are written one at a time in the order they were sent. Handlers run on the worker
// thread; those of a connection that was closed or replaced by a newer Open never run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SnapOpen::engine {

class WebSocketTransport {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Handlers {
    std::function<void()> opened;
    // A text frame and when it was read.
    std::function<void(std::string text, TimePoint received)> text;
    // The connection failed or ended, with a short cause ("refused", "closed", "closed
    // 4000" when the server's close frame had a code, "timeout", "http 401: ...").
    std::function<void(std::string cause)> closed;
  };

  WebSocketTransport();
  // Stops the worker; nothing more is delivered.
  ~WebSocketTransport();
  WebSocketTransport(const WebSocketTransport&) = delete;
  WebSocketTransport& operator=(const WebSocketTransport&) = delete;

  // Connects to `url` ("ws://HOST[:PORT]/PATH") with extra upgrade headers; any open
  // connection is dropped first without a closed handler. Throws std::invalid_argument
  // for an address it cannot use.
  void Open(const std::string& url, std::vector<std::pair<std::string, std::string>> headers, Handlers handlers,
            std::chrono::milliseconds timeout, std::chrono::seconds heartbeat);
  // `written` runs on the worker when the frame starts to go out (for timed pings).
  void Send(std::string text, std::function<void(TimePoint)> written = {});
  // Closes without a closed handler.
  void Close();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace SnapOpen::engine

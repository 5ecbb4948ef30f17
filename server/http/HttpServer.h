// An HTTP/1.1 server with keep-alive: a few I/O threads read and write; a request
// whose work never blocks runs right there, any other on a separate worker pool so a
// slow store never stalls the sockets. Past the connection cap a new connection gets
// one answer and is closed (probes are still answered); at the open-file limit the
// accept loop backs off. Stop() stops accepting, lets in-flight requests finish and
// closes idle connections.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpMessage.h"

namespace SnapOpen::server {

// Takes over a connection that asked to become a WebSocket: the parsed request and the
// socket's handle, which the taker now owns.
using UpgradeHandler = std::function<void(HttpRequest request, int socketHandle)>;

struct HttpServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0 picks a free port
  int ioThreads = 2;
  int workerThreads = 8;
  std::size_t bodyLimit = 64 * 1024;
  std::chrono::seconds idleTimeout{60};    // between requests on a kept-alive connection
  std::chrono::seconds headerTimeout{10};  // from a request's first byte to its last header
  std::size_t maxConnections = 10000;
  std::vector<std::string> probePaths = {"/healthz"};  // answered even past the cap
  // Operational events (event name, detail), such as the accept loop pausing.
  std::function<void(std::string_view, std::string_view)> log;
  UpgradeHandler upgrade;  // none: upgrade requests are served as plain HTTP
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // True for a request the I/O thread may handle itself; none is by default.
  using InlineTest = std::function<bool(const HttpRequest&)>;

  HttpServer(HttpServerOptions options, Handler handler, InlineTest runsInline = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds, listens and starts the threads; returns the bound port.
  std::uint16_t Start();
  // Waits at most `grace` for in-flight requests before closing what is left.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
  std::size_t OpenConnections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace SnapOpen::server

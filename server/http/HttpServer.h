// An HTTP/1.1 server with keep-alive: a few I/O threads read and write, and each
// request's handler runs on a separate worker pool so a slow store never stalls the
// sockets. Stop() stops accepting, lets in-flight requests finish and closes idle
// connections.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "http/HttpMessage.h"

namespace SnapOpen::server {

struct HttpServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0 picks a free port
  int ioThreads = 2;
  int workerThreads = 8;
  std::size_t bodyLimit = 64 * 1024;
  std::chrono::seconds idleTimeout{60};
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpServer(HttpServerOptions options, Handler handler);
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

// The whole backend and room service in one object, for main() and for tests that run it in-process:
// Start opens and migrates the store, loads missing seed data and listens; Stop
// drains the requests in flight and closes the store.
//
//   ServerApp app;
//   std::uint16_t port = app.Start(config);  // config.listen "127.0.0.1:0" picks a port
//   ...
//   app.Stop();
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ServerConfig.h"

namespace SnapOpen::server {

class BackendApi;
class CorsPolicy;
class WebRoot;
struct HttpRequest;
struct HttpResponse;
class HttpServer;
class RoomRegistry;
class RoomService;
class Store;
struct HttpServerOptions;

class ServerApp {
 public:
  ServerApp();
  ~ServerApp();
  ServerApp(const ServerApp&) = delete;
  ServerApp& operator=(const ServerApp&) = delete;

  // Throws with a message for the operator when the store or the address cannot be used.
  std::uint16_t Start(const ServerConfig& config);
  void Stop();
  bool Running() const { return http_ != nullptr; }
  // The open store, for tests and tools; valid between Start and Stop.
  Store& GetStore() { return *store_; }

 private:
  void StartRooms(HttpServerOptions& options);
  std::string RoomsUrl(const std::string& host, std::uint16_t port) const;
  std::unique_ptr<RoomRegistry> RoomRegistryFor(std::uint16_t port, const std::string& host) const;
  // The page's files first, then the API; other origins' preflights and grants around both.
  HttpResponse Handle(const HttpRequest& request);

  ServerConfig config_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<BackendApi> api_;
  std::unique_ptr<WebRoot> web_;  // none when no browser build is served
  std::unique_ptr<CorsPolicy> cors_;
  std::unique_ptr<RoomService> rooms_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace SnapOpen::server

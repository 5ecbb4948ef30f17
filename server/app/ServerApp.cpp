/*
 * Builds the server's parts in order of dependence, joins them with callbacks and takes them down
 * again. Start opens the store, then makes the API, the CORS policy, the web root, the room
 * service and the HTTP server, whose real port the rooms need before they can start. Requests pass
 * through Handle, while socket upgrades go straight to the room service. A non-null http_ is what
 * marks the server as running.
 */
#include "app/ServerApp.h"

#include "api/AccountService.h"
#include "api/BackendApi.h"
#include "api/Clock.h"
#include "api/TestClock.h"
#include "api/ApiError.h"
#include "api/Tokens.h"
#include "api/JsonLog.h"
#include "app/SeedData.h"
#include "http/CorsPolicy.h"
#include "http/HttpServer.h"
#include "http/WebRoot.h"
#include "api/MatchPayouts.h"
#include "rooms/PostgresRoomRegistry.h"
#include "rooms/RoomService.h"
#include "store/Store.h"

namespace SnapOpen::server {

// Defined here, where the classes that the header only declares are complete, as the unique_ptr
// members need.
ServerApp::ServerApp() = default;

// Creates the room service but does not start it: Start does that once the port is known. It must
// run after store_ and api_ are set and before the HttpServer is built, because it fills
// options.upgrade. The callbacks reach the members through `this` when they are called, not when
// they are made.
void ServerApp::StartRooms(HttpServerOptions& options) {
  RoomService::Dependencies dependencies;
  dependencies.authenticate = [this](const std::string& ticket) {
    const std::string hash = Tokens::Hash(ticket);
    return store_->Write([&](StoreTransaction& tx) { return api_->accounts().Authenticate(tx, hash); });
  };
  // Turns the account check's ApiError into text for the room service; no value means the name is
  // accepted. Other exceptions pass through.
  dependencies.nicknameProblem = [this](const std::string& nickname) -> std::optional<std::string> {
    try {
      api_->accounts().CheckDisplayName(nickname);
      return std::nullopt;
    } catch (const ApiError& e) {
      return e.what();
    }
  };
  dependencies.recordMatch = [this](const MatchRecord& record) {
    store_->Write([&](StoreTransaction& tx) { tx.SaveMatch(MatchPayouts::ToRow(record)); });
  };
  // A copy, so config_ keeps the 0 that means "one per core".
  RoomSettings rooms = config_.rooms;
  if (rooms.ioThreads <= 0) rooms.ioThreads = ServerConfig::UsableCores();
  rooms_ = std::make_unique<RoomService>(rooms, std::move(dependencies));
  api_->SetMoreMetrics([this] { return rooms_->metrics().Render(); });
  options.upgrade = [this](HttpRequest request, int socket) { rooms_->Upgrade(std::move(request), socket); };
}

std::string ServerApp::RoomsUrl(const std::string& host, std::uint16_t port) const {
  if (!config_.rooms.publicUrl.empty()) return config_.rooms.publicUrl;
  const bool v6 = host.find(':') != std::string::npos;
  return "ws://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/rooms";
}

// Null on SQLite. On PostgreSQL it needs rooms_ to exist already, for the node's id.
std::unique_ptr<RoomRegistry> ServerApp::RoomRegistryFor(std::uint16_t port, const std::string& host) const {
  const std::string url = config_.StoreUrl();
  if (!url.starts_with("postgres")) return nullptr;
  return std::make_unique<PostgresRoomRegistry>(url, rooms_->nodeId(), RoomsUrl(host, port));
}

ServerApp::~ServerApp() { Stop(); }

std::uint16_t ServerApp::Start(const ServerConfig& config) {
  if (http_) throw std::logic_error("the server is already running");
  config.Check();
  config_ = config;
  HttpServerOptions options;
  ServerConfig::SplitListen(config_.listen, options.host, options.port);
  options.ioThreads = config_.IoThreads();
  options.workerThreads = config_.WorkerThreads();
  options.bodyLimit = config_.bodyLimit;
  options.idleTimeout = std::chrono::seconds(config_.keepAliveSeconds);
  options.headerTimeout = std::chrono::seconds(config_.headerTimeoutSeconds);
  options.probePaths = {"/healthz", "/readyz"};
  options.log = [](std::string_view event, std::string_view detail) {
    JsonLog::Write(spdlog::level::warn, event, {{"detail", detail}});
  };
  const auto storeConnections = config_.StoreConnections();
  const auto caps = config_.Caps();
  options.maxConnections = caps.http;
  // Has to come before StartRooms, which copies config_.rooms, and after Caps(), which reads the
  // configured number.
  config_.rooms.maxConnections = caps.rooms;

  int migrated = 0;
  std::vector<std::string> seeded;
  std::uint16_t port = 0;
  try {
    store_ = Store::Open(config_.StoreUrl(), storeConnections);
    const auto now = SystemMilliseconds();
    migrated = store_->Migrate(now);
    seeded = SeedData::LoadMissing(*store_, config_.AssetsDir(), now);
    api_ = std::make_unique<BackendApi>(
        *store_, config_.api, config_.testClockFile.empty() ? Clock(SystemMilliseconds) : TestClockFromFile(config_.testClockFile));
    cors_ = std::make_unique<CorsPolicy>(config_.corsOrigins);
    if (auto webRoot = config_.WebRootDir()) web_ = std::make_unique<WebRoot>(std::move(*webRoot));
    StartRooms(options);
    http_ = std::make_unique<HttpServer>(
        options, [this](const HttpRequest& request) { return Handle(request); },
        [this](const HttpRequest& request) { return api_->RunsInline(request); });
    // Set only now because the callback reads http_.
    api_->SetConnectionCounter([this] { return http_->OpenConnections(); });
    port = http_->Start();
    // With port 0 in --listen, the number exists only after http_->Start returns it.
    rooms_->Start(RoomsUrl(options.host, port), RoomRegistryFor(port, options.host));
  } catch (...) {
    // Users go before what they use, with the store last. Running() is then false, and Start may
    // be called again.
    http_.reset();
    rooms_.reset();
    api_.reset();
    web_.reset();
    cors_.reset();
    store_.reset();
    throw;
  }
  JsonLog::Write(spdlog::level::info, "started",
                 {{"host", options.host},
                  {"port", port},
                  {"ioThreads", options.ioThreads},
                  {"workerThreads", options.workerThreads},
                  {"maxConnections", options.maxConnections},
                  {"maxRoomSockets", config_.rooms.maxConnections},
                  {"store", store_->Describe()},
                  {"schemaVersion", store_->Migration().current},
                  {"migrationsApplied", migrated},
                  {"seeded", seeded},
                  {"webRoot", web_ ? web_->folder().string() : ""}});
  return port;
}

// A preflight is answered here and goes no further. Any other request gets a file if the web root
// has one, else the API's answer, and both receive the CORS headers.
HttpResponse ServerApp::Handle(const HttpRequest& request) {
  if (auto preflight = cors_->Preflight(request)) return std::move(*preflight);
  std::optional<HttpResponse> file = web_ ? web_->Serve(request) : std::nullopt;
  HttpResponse response = file ? std::move(*file) : api_->Handle(request);
  cors_->Grant(request, response);
  return response;
}

// Does nothing when the server is not running, so the destructor may call it after an explicit
// Stop. The API is told it is draining before the rooms and then HTTP stop, and the store closes
// last because requests in their grace period may still use it.
void ServerApp::Stop() {
  if (!http_) return;
  api_->SetDraining(true);
  rooms_->Stop();
  http_->Stop(std::chrono::seconds(config_.shutdownGraceSeconds));
  http_.reset();
  rooms_.reset();
  api_.reset();
  store_->Close();
  store_.reset();
  JsonLog::Write(spdlog::level::info, "stopped");
}

}  // namespace SnapOpen::server

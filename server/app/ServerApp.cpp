#include "app/ServerApp.h"

#include "api/BackendApi.h"
#include "api/Clock.h"
#include "api/JsonLog.h"
#include "app/SeedData.h"
#include "http/HttpServer.h"
#include "store/Store.h"

namespace SnapOpen::server {

ServerApp::ServerApp() = default;

ServerApp::~ServerApp() { Stop(); }

std::uint16_t ServerApp::Start(const ServerConfig& config) {
  if (http_) throw std::logic_error("the server is already running");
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
  options.maxConnections = config_.MaxConnections();

  int migrated = 0;
  std::vector<std::string> seeded;
  std::uint16_t port = 0;
  try {
    store_ = Store::Open(config_.StoreUrl(), storeConnections);
    const auto now = SystemMilliseconds();
    migrated = store_->Migrate(now);
    seeded = SeedData::LoadMissing(*store_, config_.AssetsDir(), now);
    api_ = std::make_unique<BackendApi>(*store_, config_.api);
    http_ = std::make_unique<HttpServer>(
        options, [this](const HttpRequest& request) { return api_->Handle(request); },
        [this](const HttpRequest& request) { return api_->RunsInline(request); });
    api_->SetConnectionCounter([this] { return http_->OpenConnections(); });
    port = http_->Start();
  } catch (...) {
    http_.reset();
    api_.reset();
    store_.reset();
    throw;
  }
  JsonLog::Write(spdlog::level::info, "started",
                 {{"host", options.host},
                  {"port", port},
                  {"ioThreads", options.ioThreads},
                  {"workerThreads", options.workerThreads},
                  {"maxConnections", options.maxConnections},
                  {"store", store_->Describe()},
                  {"schemaVersion", store_->Migration().current},
                  {"migrationsApplied", migrated},
                  {"seeded", seeded}});
  return port;
}

void ServerApp::Stop() {
  if (!http_) return;
  api_->SetDraining(true);
  http_->Stop(std::chrono::seconds(config_.shutdownGraceSeconds));
  http_.reset();
  api_.reset();
  store_->Close();
  store_.reset();
  JsonLog::Write(spdlog::level::info, "stopped");
}

}  // namespace SnapOpen::server

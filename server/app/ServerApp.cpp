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
  options.ioThreads = config_.ioThreads;
  options.workerThreads = config_.workerThreads;
  options.bodyLimit = config_.bodyLimit;
  options.idleTimeout = std::chrono::seconds(config_.keepAliveSeconds);

  int migrated = 0;
  std::vector<std::string> seeded;
  std::uint16_t port = 0;
  try {
    store_ = Store::Open(config_.StoreUrl(), static_cast<std::size_t>(config_.workerThreads));
    const auto now = SystemMilliseconds();
    migrated = store_->Migrate(now);
    seeded = SeedData::LoadMissing(*store_, config_.AssetsDir(), now);
    api_ = std::make_unique<BackendApi>(*store_, config_.api);
    http_ = std::make_unique<HttpServer>(options, [this](const HttpRequest& request) { return api_->Handle(request); });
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

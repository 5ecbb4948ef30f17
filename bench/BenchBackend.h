// The real backend in-process for a benchmark: SQLite in a fresh temporary folder, no rate
// limits, on a loopback port of its own; the folder goes with it. Logs are silenced so they
// do not weigh on the figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <string>

#include "app/ServerApp.h"
#include "platform/backend/BackendClient.h"

namespace SnapOpen::bench {

struct BenchBackend {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("snapopen-bench-" + engine::BackendClient::NewIdempotencyKey());
  server::ServerApp app;
  std::uint16_t port = 0;

  BenchBackend() {
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>()));
    std::filesystem::create_directories(folder);
    server::ServerConfig config;
    config.listen = "127.0.0.1:0";
    config.db = "sqlite:" + (folder / "store.db").string();
    config.api.ratePerTicket = config.api.ratePerAddress = 0;
    port = app.Start(config);
  }
  ~BenchBackend() {
    app.Stop();
    std::filesystem::remove_all(folder);
  }
  BenchBackend(const BenchBackend&) = delete;
  BenchBackend& operator=(const BenchBackend&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

}  // namespace SnapOpen::bench

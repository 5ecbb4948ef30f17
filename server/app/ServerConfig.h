// Everything an operator can set, each as a flag and as an environment variable
// (SNAPOPEN_LISTEN, SNAPOPEN_DB, ...), with defaults that run on a laptop as they are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiSettings.h"
#include "rooms/RoomSettings.h"

namespace CLI {
class App;
}

namespace SnapOpen::server {

struct ServerConfig {
  std::string listen = "127.0.0.1:7350";
  std::string db;  // empty: an SQLite file in the server's data folder
  std::string logLevel = "info";
  std::string assetsDir;  // holds title-data/; empty: the build's or the installed assets
  std::string webRoot;    // the browser build's folder; empty: found beside the binary; "none": not served
  std::vector<std::string> corsOrigins;  // other origins whose pages may call the API
  int ioThreads = 0;       // 0: one per core this process may run on
  int workerThreads = 0;   // threads for the work that blocks; 0: by the store
  std::size_t bodyLimit = 64 * 1024;
  int keepAliveSeconds = 60;
  int headerTimeoutSeconds = 10;
  std::size_t maxConnections = 0;  // 0: from the open-file limit
  int shutdownGraceSeconds = 10;
  // Tests only: the API's clock moved by the seconds this file holds. Refused unless
  // `testing` is set.
  std::string testClockFile;
  bool testing = false;
  ApiSettings api;
  RoomSettings rooms;

  // Registers the options on `app` (the root command and `admin` share --db and --log-level).
  static void AddServerOptions(CLI::App& app, ServerConfig& config);
  static void AddStoreOptions(CLI::App& app, ServerConfig& config);
  // The budgets of gains from play: the server's, and what `admin player show` reports.
  static void AddBudgetOptions(CLI::App& app, ServerConfig& config);

  // Throws std::invalid_argument for settings that do not go together.
  void Check() const;
  // The store URL to open, creating the default data folder when it is used.
  std::string StoreUrl() const;
  std::string AssetsDir() const;
  // The folder the browser version is served from, when there is one to serve.
  std::optional<std::filesystem::path> WebRootDir() const;
  int IoThreads() const;
  // The cores this process may run on.
  static int UsableCores();
  // On SQLite a worker mostly waits for the flush its write shares with the others, so
  // there are many: as many as wait can join one group. On PostgreSQL each holds a
  // database connection.
  int WorkerThreads() const;
  // Connections the store may open: one per worker, and on SQLite one per network
  // thread too (they read). Opened only as they are needed.
  std::size_t StoreConnections() const;
  // The caps of HTTP connections and of room sockets. An upgraded socket leaves the
  // HTTP count, so the two together stay below the open-file limit, less what the store
  // and the probes answered past the cap need: a full node still answers, refusing.
  struct ConnectionCaps {
    std::size_t http = 0;
    std::size_t rooms = 0;
  };
  ConnectionCaps Caps() const;
  // "host:port" or "[v6]:port"; throws std::invalid_argument on anything else.
  static void SplitListen(const std::string& listen, std::string& host, std::uint16_t& port);
};

}  // namespace SnapOpen::server

// The backend in-process for whole-program runs (127.0.0.1, a free port, SQLite in the
// run's folder, no rate limits), and `snapopen-server admin` against its store.
#pragma once

#ifdef SNAPOPEN_SERVER_BINARY

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "app/ServerApp.h"

namespace SnapOpen::testing {

struct ProcessResult {
  int status = -1;
  std::string output;
};

// Arguments are fixed test strings and temporary paths without quotes.
inline ProcessResult RunCommand(const std::string& command) {
  ProcessResult run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class Backend {
 public:
  void Start(const std::filesystem::path& dir) {
    db_ = "sqlite:" + (dir / "store.db").string();
    server::ServerConfig config;
    config.listen = "127.0.0.1:0";
    config.db = db_;
    config.api.ratePerTicket = config.api.ratePerAddress = 0;
    // A headless run plays many times faster than a player can: no budgets.
    config.api.starsPerHour = config.api.gemsPerHour = config.api.playSpeed = 0;
    config.shutdownGraceSeconds = 1;
    port_ = server_.Start(config);
  }
  void Stop() { server_.Stop(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  ProcessResult Admin(const std::string& args) const {
    return RunCommand(std::string(SNAPOPEN_SERVER_BINARY) + " admin --db " + db_ + " " + args);
  }

 private:
  server::ServerApp server_;
  std::uint16_t port_ = 0;
  std::string db_;
};

}  // namespace SnapOpen::testing

#endif  // SNAPOPEN_SERVER_BINARY

// The backend in-process for whole-program runs (127.0.0.1, a free port, SQLite in the
// run's folder, no rate limits), and `snapopen-server admin` against its store.
#pragma once

#ifdef SNAPOPEN_SERVER_BINARY

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <unistd.h>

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
    clockFile_ = dir / "server-clock";
    std::ofstream(clockFile_) << 0;
    server::ServerConfig config;
    config.testing = true;
    config.testClockFile = clockFile_.string();
    config.listen = "127.0.0.1:0";
    config.db = db_;
    config.api.ratePerTicket = config.api.ratePerAddress = 0;
    // A headless run plays many times faster than a player can: no budgets.
    config.api.starsPerHour = config.api.gemsPerHour = config.api.playSpeed = 0;
    config.shutdownGraceSeconds = 1;
    port_ = server_.Start(config);
  }
  void Stop() { server_.Stop(); }
  // Moves the server's clock to noon UTC of `date` (YYYY-MM-DD), the day a run's --today names.
  void SetDate(const std::string& date) {
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(date.c_str(), "%d-%u-%u", &y, &m, &d);
    using namespace std::chrono;
    const auto noon = sys_days{year{y} / month{m} / day{d}} + hours{12};
    std::ofstream(clockFile_) << duration_cast<seconds>(noon - system_clock::now()).count();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  ProcessResult Admin(const std::string& args) const {
    return RunCommand(std::string(SNAPOPEN_SERVER_BINARY) + " admin --db " + db_ + " " + args);
  }

 private:
  server::ServerApp server_;
  std::uint16_t port_ = 0;
  std::string db_;
  std::filesystem::path clockFile_;
};

// A test's own folder, named after it, with the backend running on a store in it.
class BackendRunTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("snapopen-e2e-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Backend backend;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    backend.Start(dir);
  }
  void TearDown() override {
    backend.Stop();
    std::filesystem::remove_all(dir);
  }
};

}  // namespace SnapOpen::testing

#endif  // SNAPOPEN_SERVER_BINARY

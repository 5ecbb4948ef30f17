// Load generator for snapopen-server: N keep-alive connections, each a player that
// runs the game's start-up chain (login, title data, profile, user data, inventory)
// and then a mix of user-data saves, star grants, hat purchases and inventory reads
// for a fixed time. Prints requests per second and p50/p99 latency per route.
//
//   server_load --connections 32 --seconds 10                  # in-process, temporary SQLite
//   server_load --db postgresql://user@127.0.0.1/bench         # in-process, PostgreSQL
//   server_load --target 127.0.0.1:7350                        # a running server
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "app/ServerApp.h"
#include "api/JsonLog.h"
#include "server/support/TestHttpClient.h"

using namespace SnapOpen::server;
using Clock = std::chrono::steady_clock;

namespace {

struct Samples {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> millis;
  std::map<std::string, int> failures;
};

class Player {
 public:
  Player(const std::string& host, std::uint16_t port, Samples& samples, int id)
      : client_(host, port), samples_(samples), id_(id), rng_(id) {}

  void StartUp() {
    auto login = Timed("login", "POST", "/api/v1/login/device",
                       nlohmann::json{{"deviceId", "load-" + std::to_string(id_) + "-" + std::to_string(rng_())},
                                      {"createAccount", true}}
                           .dump());
    client_.SetTicket(nlohmann::json::parse(login.body)["sessionTicket"]);
    Timed("title-data", "GET", "/api/v1/title-data");
    Timed("profile", "GET", "/api/v1/profile");
    Timed("user-data", "GET", "/api/v1/user-data");
    Timed("inventory", "GET", "/api/v1/inventory");
  }

  void Step(int i) {
    const int roll = static_cast<int>(rng_() % 100);
    if (roll < 50) {
      Timed("save user-data", "PATCH", "/api/v1/user-data",
            nlohmann::json{{"data", {{"currentLevels", "{\"values\":[" + std::to_string(i) + ",1,1,1,1]}"},
                                     {"currentBattleLock", "0"}}}}
                .dump());
    } else if (roll < 70) {
      Timed("UpdateUserCurrency", "POST", "/api/v1/functions/UpdateUserCurrency",
            R"({"rewardType":"SR","rewardAmount":250})");
      stars_ += 250;
    } else if (roll < 85 && stars_ >= 500) {
      auto r = Timed("purchase", "POST", "/api/v1/purchase", R"({"itemId":"RandomHat","price":500,"currency":"SR"})",
                     "load-" + std::to_string(id_) + "-" + std::to_string(i));
      if (r.status == 200) stars_ -= 500;
    } else {
      Timed("inventory", "GET", "/api/v1/inventory");
    }
  }

 private:
  TestResponse Timed(const std::string& label, const std::string& method, const std::string& target,
                     const std::string& body = "", const std::string& idempotencyKey = "") {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!idempotencyKey.empty()) headers.emplace_back("Idempotency-Key", idempotencyKey);
    const auto start = Clock::now();
    auto response = client_.Send(method, target, body, headers);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::lock_guard lock(samples_.mutex);
    samples_.millis[label].push_back(ms);
    if (response.status != 200) ++samples_.failures[label + " " + std::to_string(response.status)];
    return response;
  }

  TestHttpClient client_;
  Samples& samples_;
  int id_;
  std::mt19937 rng_;
  int stars_ = 0;
};

double Percentile(std::vector<double>& values, double p) {
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  int connections = 32;
  int seconds = 10;
  int workers = 16;
  std::string db;
  std::string target;
  CLI::App app{"server_load: load generator for snapopen-server"};
  app.add_option("--connections", connections, "concurrent keep-alive connections")->check(CLI::Range(1, 1024));
  app.add_option("--seconds", seconds, "how long the mix runs")->check(CLI::Range(1, 3600));
  app.add_option("--worker-threads", workers, "request threads of the in-process server")->check(CLI::Range(1, 256));
  app.add_option("--db", db, "store of the in-process server (default: a temporary SQLite file)");
  app.add_option("--target", target, "HOST:PORT of a running server instead of an in-process one");
  CLI11_PARSE(app, argc, argv);

  ServerApp server;
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  std::filesystem::path scratch;
  if (target.empty()) {
    JsonLog::Setup("warn");
    ServerConfig config;
    config.listen = "127.0.0.1:0";
    if (db.empty()) {
      scratch = std::filesystem::temp_directory_path() / ("snapopen-load-" + std::to_string(getpid()));
      std::filesystem::create_directories(scratch);
      db = "sqlite:" + (scratch / "load.db").string();
    }
    config.db = db;
    config.workerThreads = workers;
    config.api.ratePerTicket = 0;
    config.api.ratePerAddress = 0;
    port = server.Start(config);
  } else {
    ServerConfig::SplitListen(target, host, port);
  }

  Samples samples;
  const auto began = Clock::now();
  const auto deadline = began + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      try {
        Player player(host, port, samples, c);
        player.StartUp();
        for (int i = 0; Clock::now() < deadline; ++i) player.Step(i);
      } catch (const std::exception& e) {
        std::lock_guard lock(samples.mutex);
        ++samples.failures[std::string("connection: ") + e.what()];
      }
    });
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

  std::size_t total = 0;
  for (const auto& [label, values] : samples.millis) total += values.size();
  std::printf("store %s, %d connections, %.1f s: %zu requests, %.0f requests/s\n",
              target.empty() ? db.c_str() : target.c_str(), connections, elapsed, total,
              static_cast<double>(total) / elapsed);
  std::printf("%-20s %9s %9s %9s\n", "route", "count", "p50 ms", "p99 ms");
  for (auto& [label, values] : samples.millis)
    std::printf("%-20s %9zu %9.2f %9.2f\n", label.c_str(), values.size(), Percentile(values, 0.5),
                Percentile(values, 0.99));
  for (const auto& [what, count] : samples.failures) std::printf("failed: %s x%d\n", what.c_str(), count);

  server.Stop();
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  return samples.failures.empty() ? 0 : 1;
}

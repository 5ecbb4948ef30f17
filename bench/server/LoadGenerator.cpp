// Load generator for snapopen-server: N keep-alive connections, each a player, run one
// workload at a time for a fixed time and print requests per second with p50/p99
// latency. The eight workloads are the game's hot paths: a first login, a returning
// login, title data, a user-data save and read, a profile read, a score and the top
// ten, a hat purchase, and a report of stars won in play.
//
//   server_load --connections 32 --seconds 10                  # in-process, temporary SQLite
//   server_load --db postgresql://user@127.0.0.1/bench         # in-process, PostgreSQL
//   server_load --target 127.0.0.1:7350 --workload purchase    # a running server
//
// A running server needs --rate-per-ticket 0 --rate-per-address 0 and, for the purchase
// workload, --max-stars-per-call 1000000 --stars-per-hour 1e12 (the score workload:
// --owed-points-until a day to come); bench/server/run-bench
// starts one so.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "api/JsonLog.h"
#include "app/ServerApp.h"
#include "server/support/TestHttpClient.h"

using namespace SnapOpen::server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStarGrant = 1000000;
// A budget that refills far faster than the grants take from it: still read and written
// by every report, as in play.
constexpr double kStarBudgetPerHour = 1e12;

// Filled once by each thread after its loop is over. While requests run, a thread keeps its own
// containers, so measured requests do not wait for this lock. After the joins it is read without
// locking.
struct Result {
  std::mutex mutex;
  std::vector<double> millis;
  std::map<std::string, int> failures;
};

// One connection's player. `Step` sends the workload's requests once and records
// each; set-up requests (the first login, star grants) are not recorded.
class Player {
 public:
  // The tag doubles as the device id, so players with different tags get different accounts.
  Player(const std::string& host, std::uint16_t port, std::string tag)
      : client_(host, port), tag_(std::move(tag)) {}

  // Must succeed before Step, whose requests other than logins need the ticket. With createAccount
  // true the same call serves a new device and a known one.
  void LogIn() {
    auto r = client_.Post("/api/v1/login/device", {{"deviceId", tag_}, {"createAccount", true}});
    if (r.status != 200) throw std::runtime_error("login failed: " + r.body);
    client_.SetTicket(r.Json()["sessionTicket"]);
  }

  void Step(const std::string& workload, std::vector<double>& millis, std::map<std::string, int>& failures) {
    ++i_;
    auto timed = [&](const std::string& method, const std::string& target, const std::string& body = "",
                     const std::vector<std::pair<std::string, std::string>>& headers = {}) {
      const auto start = Clock::now();
      auto r = client_.Send(method, target, body, headers);
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (r.status != 200) ++failures[workload + " " + method + " " + std::to_string(r.status)];
      return r;
    };
    const std::string n = std::to_string(i_);
    if (workload == "login-new") {
      timed("POST", "/api/v1/login/device",
            nlohmann::json{{"deviceId", tag_ + "-" + n}, {"createAccount", true}}.dump());
    } else if (workload == "login-returning") {
      timed("POST", "/api/v1/login/device", nlohmann::json{{"deviceId", tag_}, {"createAccount", true}}.dump());
    } else if (workload == "title-data") {
      timed("GET", "/api/v1/title-data");
    } else if (workload == "user-data") {
      timed("PATCH", "/api/v1/user-data",
            nlohmann::json{{"data", {{"currentLevels", "{\"values\":[" + n + ",1,1,1,1]}"}}}}.dump());
      timed("GET", "/api/v1/user-data");
    } else if (workload == "profile") {
      timed("GET", "/api/v1/profile");
    } else if (workload == "score") {
      timed("POST", "/api/v1/functions/UpdateStatistic", R"({"position":3})",
            {{"Idempotency-Key", tag_ + "-points-" + n}});
      timed("GET", "/api/v1/leaderboards/MultiplayerPoints?max=10");
    } else if (workload == "purchase") {
      if (stars_ < 500) {
        auto r = client_.Post("/api/v1/functions/UpdateUserCurrency",
                              {{"rewardType", "SR"}, {"rewardAmount", kStarGrant}});
        if (r.status != 200) throw std::runtime_error("granting stars failed: " + r.body);
        stars_ = r.Json()["result"]["balance"];
      }
      auto r = timed("POST", "/api/v1/purchase", R"({"itemId":"RandomHat","price":500,"currency":"SR"})",
                     {{"Idempotency-Key", tag_ + "-buy-" + n}});
      if (r.status == 200) stars_ -= 500;
    } else if (workload == "report") {
      timed("POST", "/api/v1/functions/UpdateUserCurrency", R"({"rewardType":"SR","rewardAmount":10})",
            {{"Idempotency-Key", tag_ + "-report-" + n}});
    } else {
      throw std::invalid_argument("unknown workload " + workload);
    }
  }

 private:
  TestHttpClient client_;
  std::string tag_;
  int i_ = 0;
  long stars_ = 0;
};

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

// Runs one workload on `connections` players; returns false when any request failed.
bool Run(const std::string& workload, const std::string& host, std::uint16_t port, int connections, int seconds,
         const std::string& runTag) {
  Result result;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // Not atomic, yet shared by the threads: it is written before go is set and read only after go
  // is seen true. Setting go first would make this a data race.
  Clock::time_point deadline;
  for (int c = 0; c < connections; ++c)
    threads.emplace_back([&, c] {
      std::vector<double> millis;
      std::map<std::string, int> failures;
      try {
        Player player(host, port, runTag + "-" + workload + "-" + std::to_string(c));
        player.LogIn();
        ++ready;
        while (!go) std::this_thread::yield();
        while (Clock::now() < deadline) player.Step(workload, millis, failures);
      } catch (const std::exception& e) {
        // Counts a player whose login failed, or the wait below would never end. A throw from Step
        // counts its player a second time, but by then the wait is over.
        ++ready;
        ++failures[std::string("connection: ") + e.what()];
      }
      std::lock_guard lock(result.mutex);
      result.millis.insert(result.millis.end(), millis.begin(), millis.end());
      for (const auto& [what, count] : failures) result.failures[what] += count;
    });
  while (ready < connections) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto began = Clock::now();
  deadline = began + std::chrono::seconds(seconds);
  go = true;
  for (auto& t : threads) t.join();
  // Steps begun before the deadline run to their end, so the rate is divided by the time really
  // taken, say 10.2 s for a 10 s run.
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  const auto count = result.millis.size();
  const double p50 = Percentile(result.millis, 0.5);
  const double p99 = Percentile(result.millis, 0.99);
  std::printf("%-16s %6d %10zu %10.0f %8.2f %8.2f\n", workload.c_str(), connections, count,
              static_cast<double>(count) / elapsed, p50, p99);
  for (const auto& [what, n] : result.failures) std::printf("  failed: %s x%d\n", what.c_str(), n);
  std::fflush(stdout);
  return result.failures.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all = {"login-new", "login-returning", "title-data", "user-data",
                                        "profile",   "score",           "purchase",
                                        "report"};
  int connections = 32;
  int seconds = 10;
  std::vector<std::string> workloads;
  std::string db;
  std::string target;
  CLI::App app{"server_load: load generator for snapopen-server"};
  app.add_option("--connections", connections, "concurrent keep-alive connections")->check(CLI::Range(1, 1024));
  app.add_option("--seconds", seconds, "how long each workload runs")->check(CLI::Range(1, 3600));
  app.add_option("--workload", workloads, "workloads to run, in order (default: all eight)")
      ->check(CLI::IsMember(all));
  app.add_option("--db", db, "store of the in-process server (default: a temporary SQLite file)");
  app.add_option("--target", target, "HOST:PORT of a running server instead of an in-process one");
  CLI11_PARSE(app, argc, argv);
  if (workloads.empty()) workloads = all;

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
    config.api.ratePerTicket = 0;
    config.api.ratePerAddress = 0;
    config.api.maxStarsPerCall = kStarGrant;
    config.api.starsPerHour = kStarBudgetPerHour;
    port = server.Start(config);
  } else {
    ServerConfig::SplitListen(target, host, port);
  }

  std::printf("%-16s %6s %10s %10s %8s %8s\n", "workload", "conns", "requests", "req/s", "p50 ms", "p99 ms");
  const std::string runTag = "load" + std::to_string(getpid());
  bool clean = true;
  for (const auto& workload : workloads) clean = Run(workload, host, port, connections, seconds, runTag) && clean;

  server.Stop();
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  return clean ? 0 : 1;
}

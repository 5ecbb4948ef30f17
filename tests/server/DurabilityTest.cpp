// A real snapopen-server process, killed with SIGKILL in the middle of a stream of
// purchases and updates, then restarted on the same SQLite file: everything it had
// answered must still be there, and the books must balance.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "server/support/TestDatabase.h"
#include "server/support/TestHttpClient.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

using nlohmann::json;

// A child snapopen-server; its port is read from the "started" log line. The store
// comes by flag or, with `viaEnvironment`, through SNAPOPEN_DB.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& url, bool viaEnvironment = false) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (viaEnvironment) {
        setenv("SNAPOPEN_DB", url.c_str(), 1);
        execl(SNAPOPEN_SERVER_BINARY, SNAPOPEN_SERVER_BINARY, "--listen", "127.0.0.1:0", "--assets",
              SNAPOPEN_SERVER_ASSETS, "--rate-per-ticket", "0", "--rate-per-address", "0", static_cast<char*>(nullptr));
      } else {
        execl(SNAPOPEN_SERVER_BINARY, SNAPOPEN_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", url.c_str(),
              "--assets", SNAPOPEN_SERVER_ASSETS, "--rate-per-ticket", "0", "--rate-per-address", "0", "--log-level",
              "info", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(pipeFds[1]);
    log_ = fdopen(pipeFds[0], "r");
    char line[4096];
    while (fgets(line, sizeof line, log_)) {
      auto entry = json::parse(line, nullptr, false);
      if (entry.is_object() && entry.value("event", "") == "started") {
        port_ = entry["port"];
        break;
      }
    }
    if (port_ == 0) throw std::runtime_error("the server did not start");
    // keep reading the log so the child never blocks on a full pipe
    drain_ = std::thread([this] {
      char buffer[4096];
      while (fgets(buffer, sizeof buffer, log_)) {
        std::lock_guard lock(mutex_);
        text_ += buffer;
      }
    });
  }
  ~ServerProcess() {
    Kill(SIGKILL);
    fclose(log_);
  }
  // Also reads the log to its end, so Log() then holds every line the process wrote.
  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    pid_ = -1;
    drain_.join();
  }
  int ExitStatus() const { return exitStatus_; }
  std::string Log() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  std::uint16_t Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  FILE* log_ = nullptr;
  std::thread drain_;
  std::mutex mutex_;
  std::string text_;
  std::uint16_t port_ = 0;
  int exitStatus_ = 0;
};

// Returns the player id; the ticket is left in `ticket`.
std::string Login(TestHttpClient& client, std::string& ticket) {
  auto r = client.Post("/api/v1/login/device", {{"deviceId", "durable"}, {"createAccount", true}});
  if (r.status != 200) throw std::runtime_error(r.body);
  ticket = r.Json()["sessionTicket"];
  client.SetTicket(ticket);
  return r.Json()["playerId"];
}

TEST(DurabilityTest, AKillLosesNoAnsweredWrite) {
  TestDatabase database("sqlite");
  std::string playerId;
  // What the server acknowledged, and the one request that may have been in flight.
  int stars = 0, lastLevel = 0;
  std::set<std::string> items;
  std::atomic<bool> stop{false};
  std::atomic<int> purchases{0};
  {
    ServerProcess server(database.Url());
    TestHttpClient client("127.0.0.1", server.Port());
    std::string ticket;
    playerId = Login(client, ticket);
    std::thread writer([&] {
      try {
        for (int i = 1; !stop; ++i) {
          if (i % 3 == 0 && stars >= 500) {
            auto r = client.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}});
            if (r.status != 200) break;
            stars -= 500;
            items.insert(r.Json()["items"][1]["itemInstanceId"].get<std::string>());
            ++purchases;
          } else if (i % 3 == 1) {
            auto r = client.Post("/api/v1/functions/UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 250}});
            if (r.status != 200) break;
            stars += 250;
          } else {
            auto r = client.Send("PATCH", "/api/v1/user-data",
                                 json{{"data", {{"currentBattleLock", std::to_string(i)}}}}.dump());
            if (r.status != 200) break;
            lastLevel = i;
          }
        }
      } catch (const std::exception&) {
        // the connection died with the server: the request in flight is unanswered
      }
    });
    // Enough answered writes to mean something, however slow the disk is today; then
    // the kill lands in the middle of the stream.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (purchases < 6 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(37));
    server.Kill(SIGKILL);
    stop = true;
    writer.join();
  }
  ASSERT_GT(items.size(), 3u) << "too few acknowledged writes to mean anything";

  ServerProcess restarted(database.Url(), true);
  TestHttpClient client("127.0.0.1", restarted.Port());
  std::string ticket;
  ASSERT_EQ(Login(client, ticket), playerId);
  auto inventory = client.Get("/api/v1/inventory").Json();
  const int balance = inventory["currencies"]["SR"];
  // the unanswered request may have committed before the kill: at most one step more
  EXPECT_TRUE(balance == stars || balance == stars + 250 || balance == stars - 500) << balance << " vs " << stars;
  std::set<std::string> stored;
  for (const auto& item : inventory["items"]) stored.insert(item["itemInstanceId"].get<std::string>());
  for (const auto& id : items) EXPECT_TRUE(stored.count(id)) << "lost item " << id;
  EXPECT_LE(stored.size(), items.size() + 1);
  const int level = std::stoi(client.Get("/api/v1/user-data").Json()["currentBattleLock"]["value"].get<std::string>());
  EXPECT_GE(level, lastLevel);
  EXPECT_LE(level, lastLevel + 3);

  auto store = Store::Open(database.Url(), 1);
  store->Read([&](StoreTransaction& tx) { EXPECT_EQ(tx.LedgerSum(playerId, "SR"), balance); });
  store->Close();

  restarted.Kill(SIGTERM);
  EXPECT_EQ(restarted.ExitStatus(), 0);  // a clean, graceful stop
  const std::string log = restarted.Log();
  EXPECT_NE(log.find("\"playerId\":\"" + playerId + "\""), std::string::npos);
  EXPECT_NE(log.find("\"event\":\"stopped\""), std::string::npos);
  EXPECT_EQ(log.find(ticket), std::string::npos) << "a session ticket reached the log";
}

}  // namespace
}  // namespace SnapOpen::server

// A real snapopen-server process, killed with SIGKILL in the middle of streams of
// purchases and updates, then restarted on the same SQLite file: everything it had
// answered must still be there, and the books must balance. Also the process at its
// open-file limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <functional>
#include <memory>

#include "platform/core/MainThreadQueue.h"
#include "platform/rooms/RoomClient.h"
#include "server/support/TestDatabase.h"
#include "server/support/TestHttpClient.h"
#include "server/support/TestRoomSocket.h"
#include "store/CallDeadlines.h"
#include "store/PostgresConnection.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

using nlohmann::json;

struct Launch {
  bool viaEnvironment = false;     // the store through SNAPOPEN_DB instead of --db
  std::vector<std::string> flags;  // more command-line flags
  rlim_t fileLimit = 0;            // the child's open-file limit (0: inherited)
  std::string readOnlyDir;         // made read-only for the child alone (a mount namespace of its own)
};

// Gives the calling process a mount namespace of its own with `dir` read-only in it.
bool MountReadOnly(const std::string& dir) {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Whether this process may make a folder read-only for a child (root, namespaces allowed).
bool CanMountReadOnly() {
  const pid_t child = fork();
  if (child == 0) _exit(MountReadOnly("/tmp") ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child snapopen-server; its port is read from the "started" log line.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& url, const Launch& launch = {}) {
    std::vector<std::string> args = {SNAPOPEN_SERVER_BINARY, "--listen",          "127.0.0.1:0",       "--assets",
                                     SNAPOPEN_SERVER_ASSETS, "--rate-per-ticket", "0",                 "--rate-per-address",
                                     "0",                    "--log-level",       "info",
                                     "--stars-per-hour",     "0"};
    if (!launch.viaEnvironment) args.insert(args.end(), {"--db", url});
    args.insert(args.end(), launch.flags.begin(), launch.flags.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (launch.viaEnvironment) setenv("SNAPOPEN_DB", url.c_str(), 1);
      if (!launch.readOnlyDir.empty() && !MountReadOnly(launch.readOnlyDir)) _exit(126);
      if (launch.fileLimit > 0) {
        rlimit files{launch.fileLimit, launch.fileLimit};
        setrlimit(RLIMIT_NOFILE, &files);
      }
      execv(argv[0], argv.data());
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
  // Seconds of CPU the process has used so far.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state ... cmajflt
    long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  FILE* log_ = nullptr;
  std::thread drain_;
  std::mutex mutex_;
  std::string text_;
  std::uint16_t port_ = 0;
  int exitStatus_ = 0;
};

// One player's stream of money moves and saves, with what the server acknowledged.
// A request left unanswered by the kill may or may not have committed.
class AcknowledgedWrites {
 public:
  AcknowledgedWrites(std::uint16_t port, std::string deviceId) : client_("127.0.0.1", port), device_(std::move(deviceId)) {
    auto r = client_.Post("/api/v1/login/device", {{"deviceId", device_}, {"createAccount", true}});
    if (r.status != 200) throw std::runtime_error(r.body);
    client_.SetTicket(r.Json()["sessionTicket"]);
    playerId_ = r.Json()["playerId"];
  }

  // Writes until `stop` or until the server dies.
  void Run(const std::atomic<bool>& stop, std::atomic<int>& purchases) {
    try {
      for (int i = 1; !stop; ++i) {
        if (i % 3 == 0 && stars_ >= 500) {
          auto r = client_.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}});
          if (r.status != 200) return;
          stars_ -= 500;
          items_.insert(r.Json()["items"][1]["itemInstanceId"].get<std::string>());
          ++purchases;
        } else if (i % 3 == 1) {
          auto r = client_.Post("/api/v1/functions/UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 250}});
          if (r.status != 200) return;
          stars_ += 250;
        } else {
          auto r = client_.Send("PATCH", "/api/v1/user-data",
                                json{{"data", {{"currentBattleLock", std::to_string(i)}}}}.dump());
          if (r.status != 200) return;
          lastLevel_ = i;
        }
      }
    } catch (const std::exception&) {
      // the connection died with the server: the request in flight is unanswered
    }
  }

  // Checks the restarted server and the store hold every acknowledged write, and at
  // most the one request in flight besides; the balance equals its ledger.
  void Check(std::uint16_t port, Store& store) const {
    TestHttpClient client("127.0.0.1", port);
    auto login = client.Post("/api/v1/login/device", {{"deviceId", device_}, {"createAccount", false}});
    ASSERT_EQ(login.status, 200) << device_;
    ASSERT_EQ(login.Json()["playerId"], playerId_);
    client.SetTicket(login.Json()["sessionTicket"]);
    auto inventory = client.Get("/api/v1/inventory").Json();
    const int balance = inventory["currencies"]["SR"];
    EXPECT_TRUE(balance == stars_ || balance == stars_ + 250 || balance == stars_ - 500)
        << device_ << ": " << balance << " vs " << stars_;
    std::set<std::string> stored;
    for (const auto& item : inventory["items"]) stored.insert(item["itemInstanceId"].get<std::string>());
    for (const auto& id : items_) EXPECT_TRUE(stored.count(id)) << device_ << " lost item " << id;
    EXPECT_LE(stored.size(), items_.size() + 1);
    if (lastLevel_ > 0) {
      const int level =
          std::stoi(client.Get("/api/v1/user-data").Json()["currentBattleLock"]["value"].get<std::string>());
      EXPECT_GE(level, lastLevel_);
      EXPECT_LE(level, lastLevel_ + 3);
    }
    store.Read([&](StoreTransaction& tx) { EXPECT_EQ(tx.LedgerSum(playerId_, "SR"), balance) << device_; });
  }

  const std::string& PlayerId() const { return playerId_; }
  std::size_t Items() const { return items_.size(); }

 private:
  TestHttpClient client_;
  std::string device_;
  std::string playerId_;
  int stars_ = 0, lastLevel_ = 0;
  std::set<std::string> items_;
};

// Runs `players` concurrent streams until `purchases` are acknowledged, then kills the
// server with SIGKILL in the middle of them; returns the streams.
std::vector<std::unique_ptr<AcknowledgedWrites>> WriteThenKill(ServerProcess& server, int players, int purchases,
                                                              const std::function<void()>& beforeKill = {}) {
  std::vector<std::unique_ptr<AcknowledgedWrites>> streams;
  for (int p = 0; p < players; ++p)
    streams.push_back(std::make_unique<AcknowledgedWrites>(server.Port(), "durable-" + std::to_string(p)));
  std::atomic<bool> stop{false};
  std::atomic<int> bought{0};
  std::vector<std::thread> writers;
  for (auto& stream : streams) writers.emplace_back([&, s = stream.get()] { s->Run(stop, bought); });
  // Enough answered writes to mean something, however slow the disk is today; then
  // the kill lands in the middle of the stream.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (bought < purchases && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (beforeKill) beforeKill();
  std::this_thread::sleep_for(std::chrono::milliseconds(37));
  server.Kill(SIGKILL);
  stop = true;
  for (auto& t : writers) t.join();
  return streams;
}

TEST(DurabilityTest, AKillLosesNoAnsweredWrite) {
  TestDatabase database("sqlite");
  std::string ticket;
  std::vector<std::unique_ptr<AcknowledgedWrites>> streams;
  {
    ServerProcess server(database.Url());
    streams = WriteThenKill(server, 1, 6);
  }
  ASSERT_GT(streams[0]->Items(), 3u) << "too few acknowledged writes to mean anything";

  ServerProcess restarted(database.Url(), {.viaEnvironment = true});
  auto store = Store::Open(database.Url(), 1);
  streams[0]->Check(restarted.Port(), *store);
  store->Close();

  restarted.Kill(SIGTERM);
  EXPECT_EQ(restarted.ExitStatus(), 0);  // a clean, graceful stop
  const std::string log = restarted.Log();
  EXPECT_NE(log.find("\"playerId\":\"" + streams[0]->PlayerId() + "\""), std::string::npos);
  EXPECT_NE(log.find("\"event\":\"stopped\""), std::string::npos);
  EXPECT_EQ(log.find("sessionTicket"), std::string::npos) << "a session ticket reached the log";
}

// Many players at once, so the kill lands while a group of their writes is being
// applied and flushed together.
TEST(DurabilityTest, AKillDuringAGroupCommitLosesNoAnsweredWrite) {
  TestDatabase database("sqlite");
  std::vector<std::unique_ptr<AcknowledgedWrites>> streams;
  std::uint64_t writes = 0, flushes = 0;
  {
    ServerProcess server(database.Url());
    streams = WriteThenKill(server, 16, 60, [&] {
      TestHttpClient probe("127.0.0.1", server.Port());
      const auto metrics = probe.Get("/metrics").body;
      auto counter = [&](const std::string& name) {
        const auto at = metrics.find("\n" + name + " ");
        return at == std::string::npos ? 0 : std::stoull(metrics.substr(at + name.size() + 2));
      };
      writes = counter("snapopen_store_writes_total");
      flushes = counter("snapopen_store_flushes_total");
    });
  }
  EXPECT_GT(writes, 100u);
  EXPECT_LT(flushes, writes) << "no writes shared a flush";

  ServerProcess restarted(database.Url());
  auto store = Store::Open(database.Url(), 1);
  for (const auto& stream : streams) stream->Check(restarted.Port(), *store);
  store->Close();
}

TEST(ServerProcessTest, AtItsOpenFileLimitTheServerKeepsAnsweringProbesAndDoesNotSpin) {
  TestDatabase database("sqlite");
  const std::vector<std::string> threads = {"--worker-threads", "4", "--io-threads", "2"};
  struct Flood {
    boost::asio::io_context io;
    std::vector<boost::asio::ip::tcp::socket> sockets;
  };
  // Connections that never send a byte.
  auto connectMany = [](std::uint16_t port, int count) {
    auto flood = std::make_unique<Flood>();
    for (int i = 0; i < count; ++i) {
      flood->sockets.emplace_back(flood->io);
      flood->sockets.back().connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    return flood;
  };
  {
    // The default cap stays below the limit: past it probes still answer, the rest get a 503.
    ServerProcess server(database.Url(), {.flags = threads, .fileLimit = 128});
    TestHttpClient before("127.0.0.1", server.Port());
    ASSERT_EQ(before.Get("/healthz").status, 200);
    auto flood = connectMany(server.Port(), 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(TestHttpClient("127.0.0.1", server.Port()).Get("/healthz").status, 200);
    EXPECT_EQ(TestHttpClient("127.0.0.1", server.Port()).Get("/api/v1/title-data").status, 503);
    EXPECT_EQ(before.Get("/healthz").status, 200);
  }
  {
    // With the cap set past the limit, accepting fails: the loop backs off and says so once.
    auto flags = threads;
    flags.insert(flags.end(), {"--max-connections", "1000"});
    ServerProcess server(database.Url(), {.flags = flags, .fileLimit = 128});
    TestHttpClient before("127.0.0.1", server.Port());
    ASSERT_EQ(before.Get("/healthz").status, 200);
    {
      auto flood = connectMany(server.Port(), 150);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const double cpu = server.CpuSeconds();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      EXPECT_LT(server.CpuSeconds() - cpu, 0.2) << "the accept loop spins";
      EXPECT_EQ(before.Get("/healthz").status, 200);
    }
    // once the flood is gone, new connections are taken again
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (status != 200 && std::chrono::steady_clock::now() < deadline) {
      try {
        status = TestHttpClient("127.0.0.1", server.Port()).Get("/healthz").status;
      } catch (const std::exception&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    EXPECT_EQ(status, 200);
    server.Kill(SIGTERM);
    const std::string log = server.Log();
    const auto paused = log.find("\"event\":\"accept_paused\"");
    EXPECT_NE(paused, std::string::npos);
    EXPECT_EQ(log.find("\"event\":\"accept_paused\"", paused + 1), std::string::npos) << "logged more than once";
    EXPECT_NE(log.find("\"event\":\"accept_resumed\""), std::string::npos);
  }
}

// A node that cannot write (here its files read-only) must not say it is ready.
TEST(ServerProcessTest, ReadinessCoversWriting) {
  if (!CanMountReadOnly()) GTEST_SKIP() << "making a folder read-only for a child needs root";
  TestDatabase database("sqlite");
  {
    ServerProcess writable(database.Url());
    ASSERT_EQ(TestHttpClient("127.0.0.1", writable.Port()).Get("/readyz").status, 200);
    writable.Kill(SIGKILL);  // leaves the log files a reader needs beside the database
  }
  const auto path = database.Url().substr(std::string("sqlite:").size());
  ServerProcess server(database.Url(), {.readOnlyDir = path.substr(0, path.rfind('/'))});
  TestHttpClient client("127.0.0.1", server.Port());
  EXPECT_EQ(client.Get("/healthz").status, 200);
  const auto ready = client.Get("/readyz");
  EXPECT_EQ(ready.status, 503);
  EXPECT_EQ(ready.ErrorCode(), "store_unreachable");
  const auto login = client.Post("/api/v1/login/device", {{"deviceId", "ro"}, {"createAccount", true}});
  EXPECT_EQ(login.status, 503);
  EXPECT_EQ(login.Header("retry-after"), "1");
}

std::string LoginTicket(std::uint16_t port, const std::string& device) {
  auto r = TestHttpClient("127.0.0.1", port).Post("/api/v1/login/device", {{"deviceId", device}, {"createAccount", true}});
  if (r.status != 200) throw std::runtime_error("login failed: " + r.body);
  return r.Json()["sessionTicket"];
}

// Upgraded sockets leave the HTTP count, so the room cap shares the descriptors with it:
// a full node refuses the next upgrade in words and still serves probes and requests.
TEST(ServerProcessTest, AFullRoomNodeRefusesUpgradesAndKeepsAnswering) {
  TestDatabase database("sqlite");
  ServerProcess server(database.Url(), {.flags = {"--worker-threads", "4", "--io-threads", "2"}, .fileLimit = 160});
  std::vector<std::unique_ptr<TestRoomSocket>> sockets;
  std::string refusal;
  for (int i = 0; i < 100 && refusal.empty(); ++i) {
    try {
      sockets.push_back(std::make_unique<TestRoomSocket>(server.Port(), LoginTicket(server.Port(), "full-" + std::to_string(i))));
    } catch (const std::runtime_error& e) {
      refusal = e.what();
    }
  }
  EXPECT_NE(refusal.find("503"), std::string::npos) << refusal;
  EXPECT_GE(sockets.size(), 20u);
  const auto ticket = LoginTicket(server.Port(), "full-last");
  EXPECT_EQ(UpgradeStatus(server.Port(), "/rooms", {{"Authorization", "Bearer " + ticket}}), 503);
  TestHttpClient client("127.0.0.1", server.Port());
  EXPECT_EQ(client.Get("/healthz").status, 200);
  EXPECT_EQ(client.Get("/readyz").status, 200);
  sockets.clear();
  server.Kill(SIGTERM);
  EXPECT_EQ(server.Log().find("accept_paused"), std::string::npos);
}

TEST(ServerProcessTest, SigtermClosesEveryRoomSocketWithServiceRestart) {
  TestDatabase database("sqlite");
  ServerProcess server(database.Url());
  SilentRoomSocket idle(server.Port(), LoginTicket(server.Port(), "restart-idle"));
  SilentRoomSocket inRoom(server.Port(), LoginTicket(server.Port(), "restart-room"));
  inRoom.SendFrame(1, R"({"op":"create","room":"RESTART"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Kill(SIGTERM);
  EXPECT_EQ(server.ExitStatus(), 0);
  for (auto* socket : {&idle, &inRoom}) {
    SCOPED_TRACE(socket == &idle ? "idle" : "in a room");
    const auto closed = socket->ReadToClose();
    ASSERT_TRUE(closed) << "the socket ended without a close frame";
    EXPECT_EQ(closed->first, 1012);
    EXPECT_EQ(closed->second, "service restart");
  }
}

// What the game's room client was told, in order.
struct JoinOutcomes : engine::RoomCallbacks {
  void OnDisconnected(const std::string& cause) override { seen.push_back("disconnected: " + cause); }
  void OnJoinedRoom() override { seen.push_back("joined"); }
  void OnJoinRoomFailed(const std::string& code, const std::string&) override { seen.push_back("join failed: " + code); }
  void OnJoinRandomFailed(const std::string& code, const std::string&) override {
    seen.push_back("joinRandom failed: " + code);
  }
  std::vector<std::string> seen;
};

// A node killed without a clean stop keeps its rooms in the registry until its lease runs
// out. A player sent there meanwhile comes back to the node it asked, which does not send
// it to that address again.
TEST(ServerProcessTest, APlayerSentToAKilledNodeComesBackToTheNodeItAsked) {
  TestDatabase database("postgres");
  if (!database.Available()) GTEST_SKIP() << "no PostgreSQL test cluster (scripts/pg-test-cluster)";
  ServerProcess doomed(database.Url());
  ServerProcess asked(database.Url());
  const std::string deadUrl = "ws://127.0.0.1:" + std::to_string(doomed.Port()) + "/rooms";
  {
    TestRoomSocket host(doomed.Port(), LoginTicket(doomed.Port(), "doomed-host"));
    host.Create("DOOMED");
    doomed.Kill(SIGKILL);
  }
  // Its lease holds for the whole test, however slowly the test runs.
  CallDeadlines deadlines;
  PostgresConnection(database.Url(), deadlines)
      .Query("UPDATE room_nodes SET seen_at = $1 WHERE url = $2", {std::int64_t{1} << 50, deadUrl});

  TestRoomSocket guest(asked.Port(), LoginTicket(asked.Port(), "guest"));
  const json toTheDead = guest.Request({{"op", "join"}, {"room", "DOOMED"}});
  ASSERT_EQ(toTheDead["op"], "redirect") << toTheDead;
  EXPECT_EQ(toTheDead["url"], deadUrl);
  EXPECT_EQ(guest.Request({{"op", "joinRandom"}})["op"], "redirect");
  const struct {
    json request;
    const char* code;
  } cameBack[] = {
      {{{"op", "join"}, {"room", "DOOMED"}, {"unreachable", deadUrl}}, "room_not_found"},
      {{{"op", "joinRandom"}, {"unreachable", deadUrl}}, "no_room"},
      {{{"op", "join"}, {"room", "DOOMED"}, {"unreachable", 7}}, "bad_message"},
  };
  for (const auto& c : cameBack) {
    const json answer = guest.Request(c.request);
    EXPECT_EQ(answer["op"], "error") << c.request << " " << answer;
    EXPECT_EQ(answer["code"], c.code) << c.request << " " << answer;
  }

  // The game's client takes the way back by itself and stays connected.
  engine::MainThreadQueue queue;
  engine::RoomClient client(engine::RoomClientSettings{"ws://127.0.0.1:" + std::to_string(asked.Port()) + "/rooms"},
                            queue);
  JoinOutcomes outcomes;
  client.AddCallbackTarget(&outcomes);
  const std::string ticket = LoginTicket(asked.Port(), "follower");
  client.ticket = [ticket] { return ticket; };
  auto pumpUntil = [&](auto done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      queue.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  client.Connect();
  ASSERT_TRUE(pumpUntil([&] { return client.state() == engine::RoomClient::State::Connected; }));
  client.JoinRoom("DOOMED");
  ASSERT_TRUE(pumpUntil([&] { return !outcomes.seen.empty(); }));
  client.JoinRandomRoom();
  ASSERT_TRUE(pumpUntil([&] { return outcomes.seen.size() >= 2; }));
  EXPECT_EQ(outcomes.seen, (std::vector<std::string>{"join failed: room_not_found", "joinRandom failed: no_room"}));
  EXPECT_EQ(client.state(), engine::RoomClient::State::Connected);
}

}  // namespace
}  // namespace SnapOpen::server

// PostgreSQL frozen mid-run (as by SIGSTOP: connections stay open, nothing answers),
// played by a proxy in front of the test cluster that stops passing bytes on cue.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <regex>
#include <thread>

#include "api/JsonLog.h"
#include "app/ServerApp.h"
#include "server/support/TestDatabase.h"
#include "server/support/TestHttpClient.h"
#include "store/CallDeadlines.h"
#include "store/ConnectionPool.h"
#include "store/PostgresConnection.h"
#include "store/SqliteConnection.h"

namespace SnapOpen::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

class FreezingProxy {
 public:
  explicit FreezingProxy(tcp::endpoint upstream) : upstream_(upstream) {
    acceptor_.open(tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    asio::co_spawn(io_, Accept(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~FreezingProxy() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }
  void Freeze(bool frozen) { frozen_ = frozen; }

 private:
  asio::awaitable<void> Accept() {
    for (;;) {
      auto client = std::make_shared<tcp::socket>(co_await acceptor_.async_accept(asio::use_awaitable));
      auto server = std::make_shared<tcp::socket>(io_);
      boost::system::error_code ec;
      co_await server->async_connect(upstream_, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) continue;
      asio::co_spawn(io_, Pump(client, server), asio::detached);
      asio::co_spawn(io_, Pump(server, client), asio::detached);
    }
  }
  // Bytes read while frozen wait until the thaw.
  asio::awaitable<void> Pump(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) {
    std::array<char, 16384> buffer{};
    asio::steady_timer pause(io_);
    boost::system::error_code ec;
    for (;;) {
      const auto n = co_await from->async_read_some(asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      while (frozen_) {
        pause.expires_after(10ms);
        co_await pause.async_wait(asio::use_awaitable);
      }
      co_await asio::async_write(*to, asio::buffer(buffer.data(), n), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
    }
    from->close(ec);
    to->close(ec);
  }

  asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  tcp::endpoint upstream_;
  std::atomic<bool> frozen_{false};
  std::thread thread_;
};

double SecondsFor(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(FrozenStoreTest, RequestsAndReadinessGiveUpInTimeAndComeBackAfterTheThaw) {
  TestDatabase database("postgres");
  if (!database.Available()) GTEST_SKIP() << "no PostgreSQL test cluster (SNAPOPEN_TEST_PG_URL)";
  std::smatch at;
  const std::string url = database.Url();
  ASSERT_TRUE(std::regex_search(url, at, std::regex("@([0-9.]+):([0-9]+)/")));
  FreezingProxy proxy({asio::ip::make_address(at[1].str()), static_cast<std::uint16_t>(std::stoi(at[2].str()))});

  JsonLog::Setup("off");
  ServerConfig config;
  config.listen = "127.0.0.1:0";
  config.db = url.substr(0, at.position(1)) + "127.0.0.1:" + std::to_string(proxy.Port()) +
              url.substr(at.position(2) + at.length(2));
  config.assetsDir = SNAPOPEN_SERVER_ASSETS;
  config.workerThreads = 4;
  config.api.ratePerTicket = config.api.ratePerAddress = 0;
  ServerApp app;
  TestHttpClient client("127.0.0.1", app.Start(config));
  const nlohmann::json login = {{"deviceId", "frozen"}, {"createAccount", true}};
  ASSERT_EQ(client.Post("/api/v1/login/device", login).status, 200);
  ASSERT_EQ(client.Get("/readyz").status, 200);

  proxy.Freeze(true);
  int ready = 0;
  EXPECT_LT(SecondsFor([&] { ready = client.Get("/readyz").status; }), 1.5);
  EXPECT_EQ(ready, 503);
  TestResponse refused;
  // A call is cut past its limit and no new attempt starts after the first second.
  EXPECT_LT(SecondsFor([&] { refused = client.Post("/api/v1/login/device", login); }), 9.0);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.Header("retry-after"), "1");
  EXPECT_EQ(client.Get("/healthz").status, 200);

  proxy.Freeze(false);
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    std::this_thread::sleep_for(100ms);
    status = client.Get("/readyz").status;
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(client.Post("/api/v1/login/device", login).status, 200);
  app.Stop();
}

// A server that takes the connection and never says a word (its listen queue accepts,
// nobody reads): the connect gives up by itself instead of waiting for ever.
TEST(FrozenStoreTest, AConnectToAServerThatNeverAnswersGivesUp) {
  asio::io_context io;
  tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto url = "postgresql://postgres@127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/postgres";
  CallDeadlines deadlines;
  EXPECT_THROW(PostgresConnection(url, deadlines), SqlError);
}

// Every connection leased and none coming back: the next request is refused instead of
// queued for ever, and a connection handed back serves again.
TEST(FrozenStoreTest, AnAcquireWhileEveryConnectionIsHeldGivesUp) {
  TestDatabase database("sqlite");
  const std::string path = database.Url().substr(database.Url().find(':') + 1);
  ConnectionPool pool([&] { return std::make_unique<SqliteConnection>(path); }, 1);
  {
    auto held = pool.Acquire();
    EXPECT_THROW(pool.Acquire(), SqlError);
  }
  EXPECT_NO_THROW(pool.Acquire()->Query("SELECT 1"));
}

}  // namespace
}  // namespace SnapOpen::server

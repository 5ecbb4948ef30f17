// The backend client against the real server in-process, and against a server that
// misbehaves on cue for the failures a network brings.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <thread>

#include "api/JsonLog.h"
#include "app/ServerApp.h"
#include "store/Store.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/ScriptedServer.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/TempDir.h"

namespace SnapOpen::engine {
namespace {

using testing::ScriptedServer;
using testing::TempDir;
using Kind = BackendError::Kind;

// What one request ended with, as filled in by Await: `value` from the success handler or `error`
// from the failure handler. Both stay empty when neither ran in time, so a test asserts on the
// side it expects before it reads it.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<BackendError> error;
};

class BackendClientTest : public ::testing::Test {
 protected:
  // Declared before `app` because members are destroyed in reverse order: the directory object
  // that holds the database outlives the server that has the database open.
  TempDir dir;
  server::ServerApp app;
  std::uint16_t port = 0;
  // Every client made by Client() posts its answers here, and handlers run only when a test drains
  // it. As a fixture member it outlives the clients, which are locals of the test bodies.
  MainThreadQueue answers;

  void SetUp() override {
    server::JsonLog::Setup("off");
    server::ServerConfig config;
    // Port 0 lets the system pick a free port, so the number to connect to is known only from what
    // Start returns.
    config.listen = "127.0.0.1:0";
    config.db = "sqlite:" + (dir / "store.db").string();
    config.api.ratePerTicket = config.api.ratePerAddress = 0;
    config.api.starsPerHour = config.api.gemsPerHour = config.api.playSpeed = 0;
    port = app.Start(config);
  }
  void TearDown() override { app.Stop(); }

  // Taking the port as an argument lets one helper aim at the real server, at a ScriptedServer in
  // front of it or at a closed port. Each call makes a separate client that has to log in for
  // itself. The default timeout is half of Await's 10 s limit, which leaves room for a timeout to
  // arrive as an error before Await gives up.
  std::unique_ptr<BackendClient> Client(std::uint16_t at, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    BackendSettings settings;
    settings.url = "http://127.0.0.1:" + std::to_string(at);
    settings.timeout = timeout;
    return std::make_unique<BackendClient>(settings, answers);
  }

  // Starts a request and drains the answer queue, as frames would, until a handler ran.
  template <class T, class Start>
  Outcome<T> Await(Start start) {
    Outcome<T> out;
    bool done = false;
    // `start` gets both handlers and passes them to a client call. Each stores its result and sets
    // `done` in one comma expression, which ends the loop below.
    start([&](const T& value) { out.value = value, done = true; },
          [&](const BackendError& error) { out.error = error, done = true; });
    // The limit turns an answer that never comes into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      // The queue is shared, so this also runs handlers of requests started earlier without Await.
      // The expired-session test relies on that for its first call.
      answers.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // EXPECT and not ASSERT, since gtest's fatal assertions work only in functions that return
    // void. The caller's own ASSERT on the empty Outcome then stops the test.
    EXPECT_TRUE(done) << "no handler ran";
    return out;
  }

  Outcome<LoginResult> Login(BackendClient& client, const std::string& device) {
    return Await<LoginResult>([&](auto ok, auto fail) { client.LoginWithDevice(device, true, ok, fail); });
  }
  // Sends a request of its own, which takes a script step and shows up in received() when the
  // client talks to a ScriptedServer. A failed request gives -1, which matches none of the
  // balances expected here; a currency missing from the answer makes at() throw.
  int Balance(BackendClient& client, const std::string& currency) {
    auto inventory = Await<Inventory>([&](auto ok, auto fail) { client.GetInventory(ok, fail); });
    return inventory.value ? inventory.value->currencies.at(currency) : -1;
  }
  Outcome<FunctionResult> Function(BackendClient& client, const std::string& name, const nlohmann::json& args) {
    return Await<FunctionResult>([&](auto ok, auto fail) { client.RunFunction(name, args, ok, fail); });
  }
};

TEST_F(BackendClientTest, LogsInAndReadsAndWritesTheProfile) {
  auto client = Client(port);
  // A call made before any login has to end in the failure handler like any other error.
  auto early = Await<PlayerProfile>([&](auto ok, auto fail) { client->GetProfile(ok, fail); });
  ASSERT_TRUE(early.error);
  EXPECT_EQ(early.error->kind(), Kind::NotLoggedIn);

  auto first = Login(*client, "device-a");
  ASSERT_TRUE(first.value) << first.error->Report();
  EXPECT_TRUE(first.value->newlyCreated);
  EXPECT_TRUE(client->loggedIn());
  // The same device id must lead back to the same player, this time without `newlyCreated`.
  auto again = Login(*client, "device-a");
  ASSERT_TRUE(again.value);
  EXPECT_FALSE(again.value->newlyCreated);
  EXPECT_EQ(again.value->playerId, first.value->playerId);

  auto profile = Await<PlayerProfile>([&](auto ok, auto fail) { client->GetProfile(ok, fail); });
  ASSERT_TRUE(profile.value);
  EXPECT_EQ(profile.value->playerId, first.value->playerId);
  EXPECT_FALSE(profile.value->displayName);
  // The letter outside ASCII checks that the name's encoding survives the trip to the server and
  // back.
  auto named = Await<PlayerProfile>([&](auto ok, auto fail) { client->SetDisplayName("ZOË", ok, fail); });
  ASSERT_TRUE(named.value);
  EXPECT_EQ(named.value->displayName, "ZOË");

  auto title = Await<TitleData>([&](auto ok, auto fail) { client->GetTitleData(ok, fail); });
  ASSERT_TRUE(title.value);
  // Title values are strings that themselves hold JSON, hence the second parse before looking
  // inside.
  EXPECT_TRUE(nlohmann::json::parse(title.value->at("lockInfo")).contains("baseSpeed"));
  EXPECT_TRUE(title.value->contains("multiplayerInfo"));

  auto written = Await<UserData>([&](auto ok, auto fail) {
    client->UpdateUserData({{"currentLevels", R"({"values":[3,1,1,1,9]})"}, {"currentBattleLock", "2"}}, ok, fail);
  });
  ASSERT_TRUE(written.value);
  auto read = Await<UserData>([&](auto ok, auto fail) { client->GetUserData(ok, fail); });
  ASSERT_TRUE(read.value);
  // Compared as text, not as parsed JSON: user data has to come back exactly as written, without
  // reformatting.
  EXPECT_EQ(read.value->at("currentLevels").value, R"({"values":[3,1,1,1,9]})");
  EXPECT_EQ(read.value->at("currentBattleLock").value, "2");

  auto inventory = Await<Inventory>([&](auto ok, auto fail) { client->GetInventory(ok, fail); });
  ASSERT_TRUE(inventory.value);
  EXPECT_TRUE(inventory.value->items.empty());
  // at() also demands that an empty balance is present as 0 rather than left out.
  EXPECT_EQ(inventory.value->currencies.at("SR"), 0);
  EXPECT_EQ(inventory.value->currencies.at("GM"), 0);
}

TEST_F(BackendClientTest, MovesMoneyAndReportsTheServersOwnWords) {
  auto client = Client(port);
  auto login = Login(*client, "device-b");
  ASSERT_TRUE(login.value);
  // 600 pays for one purchase at 500 and leaves 100, too little for the second one below.
  ASSERT_TRUE(Function(*client, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 600}}).value);

  auto bought = Await<PurchaseResult>([&](auto ok, auto fail) { client->Purchase("RandomHat", 500, "SR", ok, fail); });
  ASSERT_TRUE(bought.value) << bought.error->Report();
  // The answer lists the box that was bought first, then the hat that came out of it.
  ASSERT_EQ(bought.value->items.size(), 2u);
  EXPECT_EQ(bought.value->items[0].itemId, "RandomHat");
  EXPECT_EQ(bought.value->items[1].itemClass, "Hat");
  EXPECT_EQ(Balance(*client, "SR"), 100);

  auto broke = Await<PurchaseResult>([&](auto ok, auto fail) { client->Purchase("RandomHat", 500, "SR", ok, fail); });
  ASSERT_TRUE(broke.error);
  EXPECT_EQ(broke.error->kind(), Kind::Server);
  EXPECT_EQ(broke.error->code(), "insufficient_funds");
  EXPECT_EQ(broke.error->httpStatus(), 422);
  // Pins the layout of a report (method and path, message, code, status) but takes the message
  // from the error itself, so the server may reword it as long as it still names the currency.
  EXPECT_EQ(broke.error->Report(),
            "POST /api/v1/purchase failed: " + broke.error->message() + " [insufficient_funds, HTTP 422]");
  EXPECT_NE(broke.error->message().find("SR"), std::string::npos);
  // The refused purchase must not have taken anything: the 100 left from 600 - 500 is still there.
  EXPECT_EQ(Balance(*client, "SR"), 100);

  auto unknown = Function(*client, "NoSuchFunction", nlohmann::json::object());
  ASSERT_TRUE(unknown.error);
  EXPECT_EQ(unknown.error->code(), "function_not_found");

  ASSERT_TRUE(Function(*client, "UpdateStatistic", {{"position", 40}}).value);
  auto stats = Await<std::vector<StatisticValue>>(
      [&](auto ok, auto fail) { client->GetStatistics({"MultiplayerPoints"}, ok, fail); });
  ASSERT_TRUE(stats.value);
  ASSERT_EQ(stats.value->size(), 1u);
  EXPECT_EQ(stats.value->at(0).value, 40);
  // With a single player in this test's fresh database, the board from the top and the board
  // around the player must both show the same one row, at position 0 since positions count from
  // zero.
  for (bool around : {false, true}) {
    auto board = Await<std::vector<LeaderboardEntry>>([&](auto ok, auto fail) {
      if (around)
        client->GetLeaderboardAroundPlayer("MultiplayerPoints", 10, ok, fail);
      else
        client->GetLeaderboard("MultiplayerPoints", 0, 10, ok, fail);
    });
    ASSERT_TRUE(board.value);
    ASSERT_EQ(board.value->size(), 1u);
    EXPECT_EQ(board.value->at(0).playerId, login.value->playerId);
    EXPECT_EQ(board.value->at(0).position, 0);
    EXPECT_EQ(board.value->at(0).value, 40);
  }
}

TEST_F(BackendClientTest, TheCatalogueCarriesPricesAndLimitsAndABadLimitIsAMalformedAnswer) {
  auto client = Client(port);
  ASSERT_TRUE(Login(*client, "device-e").value);
  auto catalog = Await<Catalog>([&](auto ok, auto fail) { client->GetCatalog(ok, fail); });
  ASSERT_TRUE(catalog.value) << catalog.error->Report();
  const auto& items = catalog.value->items;
  const auto box = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.itemId == "RandomHat"; });
  ASSERT_NE(box, items.end());
  EXPECT_EQ(box->prices.at("SR"), 500);
  EXPECT_EQ(catalog.value->limits, (std::map<std::string, int>{{"SR", 5000}, {"GM", 500}, {"MultiplayerPoints", 1000}}));

  // Each body has one flaw in its limits, paired with the words the report must contain. The
  // string "5000" must not be converted, and 1e12, a floating-point number in JSON and too large
  // for an int, must not be cut down to fit.
  const struct {
    const char* body;
    const char* inReport;
  } bad[] = {
      {R"({"items": []})", "\"limits\" is missing"},
      {R"({"items": [], "limits": [5000]})", "limits is not an object"},
      {R"({"items": [], "limits": {"SR": "5000"}})", "a limit is not an integer"},
      {R"({"items": [], "limits": {"SR": 1e12}})", "a limit is not an integer"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.body);
    // Steps are used up in the order requests arrive: the login goes through to the real server,
    // then the catalogue request gets the bad body.
    ScriptedServer scripted({{ScriptedServer::Action::Forward, ""}, ScriptedServer::Answer(200, c.body)}, port);
    auto scriptedClient = Client(scripted.port());
    ASSERT_TRUE(Login(*scriptedClient, "device-e").value);
    auto answer = Await<Catalog>([&](auto ok, auto fail) { scriptedClient->GetCatalog(ok, fail); });
    ASSERT_TRUE(answer.error);
    // The status was 200, so the error has to come from the client's own check of the body.
    EXPECT_EQ(answer.error->kind(), Kind::MalformedAnswer);
    EXPECT_NE(answer.error->Report().find(c.inReport), std::string::npos) << answer.error->Report();
  }
}

TEST_F(BackendClientTest, ABoardRowTheClientCannotHoldIsLeftOutAndTheRestShown) {
  // Rows 0 and 2 must go: 4294967296 is 2^32, which would wrap to 0 in 32 bits, and "12" is a
  // string. Rows 1 and 3 must stay: 2147483647 is the largest 32-bit int, and a null display name
  // is allowed.
  const nlohmann::json board = {
      {{"position", 0}, {"playerId", "big"}, {"displayName", "BIG"}, {"value", 4294967296LL}},
      {{"position", 1}, {"playerId", "a"}, {"displayName", "A"}, {"value", 2147483647}},
      {{"position", 2}, {"playerId", "odd"}, {"displayName", "ODD"}, {"value", "12"}},
      {{"position", 3}, {"playerId", "b"}, {"displayName", nullptr}, {"value", 5}},
  };
  ScriptedServer scripted({{ScriptedServer::Action::Forward, ""}, ScriptedServer::Answer(200, board.dump())}, port);
  auto client = Client(scripted.port());
  ASSERT_TRUE(Login(*client, "device-board").value);
  auto shown = Await<std::vector<LeaderboardEntry>>(
      [&](auto ok, auto fail) { client->GetLeaderboard("MultiplayerPoints", 0, 10, ok, fail); });
  ASSERT_TRUE(shown.value) << shown.error->Report();
  ASSERT_EQ(shown.value->size(), 2u);
  EXPECT_EQ(shown.value->at(0).playerId, "a");
  EXPECT_EQ(shown.value->at(0).value, 2147483647);
  EXPECT_EQ(shown.value->at(1).playerId, "b");
}

TEST_F(BackendClientTest, ARepeatAfterALostAnswerCarriesTheSameKeySoTheServerGrantsOnce) {
  // The second step lets the real server carry out the grant and then drops the connection, so the
  // client can't tell whether it happened. The repeat comes after the script's end and is simply
  // forwarded.
  ScriptedServer flaky({{ScriptedServer::Action::Forward, ""}, {ScriptedServer::Action::LoseAnswer, ""}}, port);
  auto client = Client(flaky.port());
  ASSERT_TRUE(Login(*client, "device-c").value);
  // The repeat happens inside the client: the caller sees one successful call.
  auto granted = Function(*client, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 250}});
  ASSERT_TRUE(granted.value) << granted.error->Report();
  ASSERT_TRUE(Function(*client, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 1}}).value);

  // Copied before Balance is called, whose request would otherwise be counted too.
  const auto seen = flaky.received();
  ASSERT_EQ(seen.size(), 4u);  // login, the lost call, its repeat, the next call
  const std::string key = seen[1].headers.at("idempotency-key");
  EXPECT_GE(key.size(), 32u);
  EXPECT_EQ(seen[2].headers.at("idempotency-key"), key);
  // A key belongs to one call, not to the client. If the next call reused it, the server could
  // take that call for another repeat.
  EXPECT_NE(seen[3].headers.at("idempotency-key"), key);
  // 250 + 1: the grant sent twice counts once. Without the shared key the balance would be 501.
  EXPECT_EQ(Balance(*client, "SR"), 251);
}

TEST_F(BackendClientTest, AnExpiredSessionLogsInAgainAndRepeatsTheRequestOnceWithItsKey) {
  using Action = ScriptedServer::Action;
  // Removes the sessions directly in the server's store. With the largest possible time as the
  // cutoff, even one used a moment ago counts as idle, while the client still believes it is
  // logged in.
  auto expireSessions = [&] {
    app.GetStore().Write([](server::StoreTransaction& tx) {
      tx.DeleteSessionsIdleSince(std::numeric_limits<std::int64_t>::max());
    });
  };
  auto logins = [](const std::vector<ScriptedServer::Received>& seen) {
    return std::count_if(seen.begin(), seen.end(),
                         [](const auto& r) { return r.target == "/api/v1/login/device"; });
  };
  {
    // With an empty script every request is forwarded, so the proxy serves only to record what was
    // sent.
    ScriptedServer proxy({}, port);
    auto client = Client(proxy.port());
    const auto login = Login(*client, "device-e");
    ASSERT_TRUE(login.value);
    expireSessions();
    // Two calls meet the expired session; one new login serves both.
    std::optional<FunctionResult> first;
    // Started without waiting, so that it and the next call both run into the expired session.
    client->RunFunction(
        "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 40}},
        [&](const FunctionResult& r) { first = r; }, [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
    auto second = Function(*client, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 2}});
    ASSERT_TRUE(second.value) << second.error->Report();
    // Await stops as soon as the second answer has run, so the first may still be in the queue.
    answers.Drain();
    ASSERT_TRUE(first);
    EXPECT_EQ(Balance(*client, "SR"), 42);

    const auto seen = proxy.received();
    // The original login and one renewal. Two would-be renewals, one for each refused call, would
    // make it 3.
    EXPECT_EQ(logins(seen), 2);
    std::map<std::string, int> sentPerKey;
    for (const auto& request : seen)
      if (request.target == "/api/v1/functions/UpdateUserCurrency") ++sentPerKey[request.headers.at("idempotency-key")];
    EXPECT_EQ(sentPerKey.size(), 2u);
    // Each call was sent twice under its own key, once refused and once repeated, yet the balance
    // above is 40 + 2 = 42.
    for (const auto& [key, times] : sentPerKey) EXPECT_EQ(times, 2) << key;
    auto profile = Await<PlayerProfile>([&](auto ok, auto fail) { client->GetProfile(ok, fail); });
    ASSERT_TRUE(profile.value);
    // The renewed session must belong to the same player as the first.
    EXPECT_EQ(profile.value->playerId, login.value->playerId);
  }
  {
    // A second refusal after the new login is the answer: no third try.
    const std::string expired =
        ScriptedServer::Raw(401, R"({"error":{"code":"unauthorized","message":"log in again"}})", "Unauthorized");
    // In order: the login, the refused call, the new login, the refused repeat. Balance comes
    // after the script's end and reaches the real server with the renewed session.
    ScriptedServer proxy({{Action::Forward, ""}, {Action::Answer, expired}, {Action::Forward, ""},
                          {Action::Answer, expired}},
                         port);
    auto client = Client(proxy.port());
    ASSERT_TRUE(Login(*client, "device-e").value);
    auto refused = Function(*client, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 5}});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->httpStatus(), 401);
    // A third try would make this 5 or more.
    EXPECT_EQ(proxy.received().size(), 4u);
    // Still the 42 that this device earned in the block above: neither attempt to add 5 was passed
    // on to the real server.
    EXPECT_EQ(Balance(*client, "SR"), 42);
  }
}

// Binds to a port the system picks, notes its number and releases it when `probe` is destroyed on
// return, so that a connection to it is refused.
std::uint16_t ClosedPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

TEST_F(BackendClientTest, NetworkFailuresBecomeFullReadableErrors) {
  using Action = ScriptedServer::Action;
  // Promises 80 bytes of body but carries only the first 12, so closing the connection leaves the
  // answer incomplete.
  const std::string torn = "HTTP/1.1 200 OK\r\nContent-Length: 80\r\n\r\n{\"playerId\":";
  struct Case {
    const char* name;
    std::vector<ScriptedServer::Step> script;
    Kind kind;
    std::string code;
    std::string inReport;
  };
  // An empty script means no server at all. These servers have no upstream and answer 500 once the
  // script runs out, so the number of steps matters: the torn answer needs two because the client
  // repeats the request, while a repeat after the single Hang would end as a server error instead
  // of a timeout.
  const Case cases[] = {
      {"refused", {}, Kind::Refused, "refused", "is snapopen-server running?"},
      {"no answer in time", {{Action::Hang, ""}}, Kind::TimedOut, "timed_out", "did not answer within 0.3 s"},
      {"torn answer", {{Action::Torn, torn}, {Action::Torn, torn}}, Kind::TornAnswer, "torn_answer", "closed"},
      {"not JSON",
       {ScriptedServer::Answer(200, "<html>hi</html>")},
       Kind::MalformedAnswer,
       "malformed_json",
       "not JSON"},
      {"JSON of the wrong shape",
       {ScriptedServer::Answer(200, R"({"player":"x"})")},
       Kind::MalformedAnswer,
       "malformed_json",
       "\"playerId\" is missing"},
      {"error without a body", {ScriptedServer::Answer(502, "Bad Gateway")}, Kind::Server, "http_502", "HTTP 502"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptedServer> scripted;
    if (!c.script.empty()) scripted.emplace(c.script);
    // These 300 ms are the "0.3 s" that the timeout case expects in its report.
    auto client = Client(scripted ? scripted->port() : ClosedPort(), std::chrono::milliseconds(300));
    auto login = Login(*client, "device-d");
    ASSERT_TRUE(login.error);
    EXPECT_EQ(login.error->kind(), c.kind);
    EXPECT_EQ(login.error->code(), c.code);
    const std::string report = login.error->Report();
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(report.rfind("POST /api/v1/login/device failed: ", 0), 0u) << report;
    EXPECT_NE(report.find(c.inReport), std::string::npos) << report;
    EXPECT_FALSE(client->loggedIn());
  }
}

TEST_F(BackendClientTest, AnswersRunOnTheMainThreadWhenAFrameDrainsTheQueue) {
  // Here the client is a service of an engine, and its answers go to the engine's own main-thread
  // queue instead of the fixture's `answers`.
  Engine engine;
  BackendSettings settings;
  settings.url = "http://127.0.0.1:" + std::to_string(port);
  auto& client = engine.AddService<BackendClient>(settings);
  std::optional<std::thread::id> ranOn;
  client.LoginWithDevice(
      "device-e", true, [&](const LoginResult&) { ranOn = std::this_thread::get_id(); },
      [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
  // Waits up to about 5 s for the answer to be queued, without running a frame, since that would
  // drain the queue.
  for (int i = 0; i < 5000 && engine.mainThread().pending() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(engine.mainThread().pending(), 1u);
  // The answer has arrived, but its handler must wait for the frame.
  EXPECT_FALSE(ranOn);
  engine.Step(1.f / 60.f);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(BackendSettingsTest, ReadsTheAddressAndPrefersTheCommandLine) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* base;
  };
  // Without a port the address means 80, a trailing slash is dropped from the base path ("/"
  // becomes empty), and an IPv6 host loses its brackets.
  for (const Case& c : {Case{"http://127.0.0.1:7350", "127.0.0.1", 7350, ""},
                        Case{"http://backend.example/", "backend.example", 80, ""},
                        Case{"http://[::1]:9000/game/v2/", "::1", 9000, "/game/v2"}}) {
    BackendSettings settings;
    settings.url = c.url;
    const auto address = settings.ParseUrl();
    EXPECT_EQ(address.host, c.host) << c.url;
    EXPECT_EQ(address.port, c.port) << c.url;
    EXPECT_EQ(address.basePath, c.base) << c.url;
  }
  // In order: no scheme, https, no host, ports 0 and 70000 outside 1 to 65535, an empty port, a
  // user name, a query, and a bracket left open.
  for (const char* bad : {"127.0.0.1:7350", "https://secure.example", "http://", "http://host:0", "http://host:70000",
                          "http://host:", "http://user@host", "http://host/?q=1", "http://[::1"}) {
    BackendSettings settings;
    settings.url = bad;
    EXPECT_THROW(settings.ParseUrl(), std::invalid_argument) << bad;
  }

  ::setenv("SNAPOPEN_BACKEND", "http://from-env:1", 1);
  // An empty argument counts as not given, so the environment decides; a given one wins over it.
  // With neither, the built-in default remains.
  EXPECT_EQ(BackendSettings::FromCommandLine("").url, "http://from-env:1");
  EXPECT_EQ(BackendSettings::FromCommandLine("http://given:2").url, "http://given:2");
  ::unsetenv("SNAPOPEN_BACKEND");
  EXPECT_EQ(BackendSettings::FromCommandLine("").url, BackendSettings::kDefaultUrl);
}

}  // namespace
}  // namespace SnapOpen::engine

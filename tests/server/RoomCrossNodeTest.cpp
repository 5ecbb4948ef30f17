// Two server processes' worth of nodes on one PostgreSQL: a room held by one node is
// found by name and at random from the other, which sends the player there.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "api/Clock.h"
#include "app/ServerApp.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/rooms/RoomClient.h"
#include "server/support/TestDatabase.h"
#include "store/CallDeadlines.h"
#include "store/PostgresConnection.h"
#include "server/support/TestHttpClient.h"
#include "server/support/TestRoomSocket.h"

namespace SnapOpen::server {
namespace {

using Json = nlohmann::json;

// Starts whole servers inside the test process, each listening on a port of its own, and talks to
// them over HTTP and WebSocket as a player would. The database is the one thing the nodes are
// given in common, so a test gets a ticket from one node, opens a socket with it, and reads either
// an answer or a redirect naming another node's url. The last test also writes the room tables
// directly, to stand for a run that is gone. Each test skips itself without a PostgreSQL cluster,
// and creates the database before the nodes so that it outlives them.
struct Node {
  explicit Node(const std::string& url) {
    ServerConfig config;
    // Port 0 lets the system pick a free port, so several nodes run side by side; Start returns
    // the one it got.
    config.listen = "127.0.0.1:0";
    config.db = url;
    config.assetsDir = SNAPOPEN_SERVER_ASSETS;
    config.shutdownGraceSeconds = 1;
    config.api.ratePerAddress = config.api.ratePerTicket = 0;
    port = app.Start(config);
  }
  std::string Ticket(const std::string& device) {
    TestHttpClient client("127.0.0.1", port);
    auto response = client.Post("/api/v1/login/device", {{"deviceId", device}, {"createAccount", true}});
    return response.Json()["sessionTicket"];
  }
  std::string RoomsUrl() const { return "ws://127.0.0.1:" + std::to_string(port) + "/rooms"; }
  ServerApp app;
  std::uint16_t port = 0;
};

TEST(RoomCrossNodeTest, JoinsFindRoomsOfTheOtherNode) {
  TestDatabase database("postgres");
  if (!database.Available()) GTEST_SKIP() << "no PostgreSQL test cluster (scripts/pg-test-cluster)";
  Node a(database.Url());
  Node b(database.Url());

  TestRoomSocket host(a.port, a.Ticket("host"));
  host.Create("CROSS");

  TestRoomSocket guest(b.port, b.Ticket("guest"));
  const Json byName = guest.Request({{"op", "join"}, {"room", "CROSS"}});
  ASSERT_EQ(byName["op"], "redirect") << byName;
  // The url is compared as a whole string, so the node must announce its address exactly as
  // RoomsUrl builds it.
  EXPECT_EQ(byName["url"], a.RoomsUrl());
  EXPECT_EQ(byName["room"], "CROSS");
  // The redirect left the guest's socket open on b and in no room, so the same socket can go on
  // asking. CROSS is the only room, which makes the random pick certain.
  const Json random = guest.Request({{"op", "joinRandom"}});
  ASSERT_EQ(random["op"], "redirect") << random;
  EXPECT_EQ(random["room"], "CROSS");
  // Names are unique across the nodes.
  EXPECT_EQ(guest.Request({{"op", "create"}, {"room", "CROSS"}})["code"], "room_exists");

  // The game's client follows the redirect: tickets hold on every node.
  engine::MainThreadQueue queue;
  // The client is given b's address only; it can reach the room on a just by following the
  // redirect.
  engine::RoomClient client(engine::RoomClientSettings{b.RoomsUrl()}, queue);
  const std::string ticket = b.Ticket("follower");
  client.ticket = [ticket] { return ticket; };
  client.Connect();
  // The client's work is drained from the queue on this thread, so waiting without Drain would not
  // move it forward. 500 rounds of 10 ms give it about five seconds.
  auto pumpUntil = [&](auto done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      queue.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  ASSERT_TRUE(pumpUntil([&] { return client.state() == engine::RoomClient::State::Connected; }));
  client.JoinRoom("CROSS");
  ASSERT_TRUE(pumpUntil([&] { return client.inRoom(); }));
  EXPECT_EQ(client.currentRoom()->name, "CROSS");
  EXPECT_EQ(client.currentRoom()->masterClientId, 1);
  // The follower is actor 2, not 3: the guest was only redirected and never entered the room.
  EXPECT_EQ(host.NextOp("playerJoined")["actor"], 2);

  // Once the room is gone from its node, the other node no longer sends players there.
  client.LeaveRoom(true);
  host.Request({{"op", "leave"}});
  Json late;
  // The other node may still answer with a redirect for a moment, so the join is repeated for
  // about two seconds until it turns into an error.
  for (int i = 0; i < 100; ++i) {
    late = guest.Request({{"op", "join"}, {"room", "CROSS"}});
    if (late["op"] == "error") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(late["code"], "room_not_found");
}

// Players pressing at once on two nodes fill rooms of ten across both, following the
// redirects as the game's client does.
TEST(RoomCrossNodeTest, JoinOrCreateOnTwoNodesFillsRoomsOfTen) {
  TestDatabase database("postgres");
  if (!database.Available()) GTEST_SKIP() << "no PostgreSQL test cluster (scripts/pg-test-cluster)";
  Node a(database.Url());
  Node b(database.Url());
  constexpr int kPlayers = 100;
  struct Player {
    std::string ticket;
    std::unique_ptr<TestRoomSocket> socket;
  };
  std::vector<Player> players(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    // Even numbers go to a and odd ones to b, fifty players on each.
    Node& home = i % 2 ? b : a;
    players[i].ticket = home.Ticket("rush-" + std::to_string(i));
    players[i].socket = std::make_unique<TestRoomSocket>(home.port, players[i].ticket);
  }
  // Everything is sent before the first answer is read, so that both nodes handle the rush at the
  // same time.
  for (auto& p : players) p.socket->Send({{"op", "joinOrCreate"}, {"id", 1}, {"maxPlayers", 10}});
  std::map<std::string, int> rooms;
  for (auto& p : players) {
    Json answer = p.socket->Next();
    // The limit on hops turns an endless chain of redirects into a failure at the check below the
    // loop.
    for (int hops = 0; answer["op"] != "joined" && hops < 10; ++hops) {
      // A room can fill up between the redirect and the join that follows it, so room_full is a
      // normal answer here and leads to a new joinOrCreate.
      ASSERT_TRUE(answer["op"] == "redirect" || answer["code"] == "room_full") << answer;
      if (answer["op"] == "redirect") {
        const std::string url = answer["url"];
        const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
        p.socket = std::make_unique<TestRoomSocket>(port, p.ticket);
        answer = p.socket->Request({{"op", "join"}, {"room", answer["room"]}});
      } else {
        answer = p.socket->Request({{"op", "joinOrCreate"}, {"maxPlayers", 10}});
      }
    }
    ASSERT_EQ(answer["op"], "joined") << answer;
    ++rooms[answer["room"]["name"].get<std::string>()];
  }
  EXPECT_EQ(rooms.size(), 10u);
  for (const auto& [name, count] : rooms) EXPECT_EQ(count, 10) << name;
}

// A node that restarts at the same address frees the names its earlier run held:
// those rooms lived in its memory.
TEST(RoomCrossNodeTest, ARestartedNodesRoomsAreFreedAtOnce) {
  TestDatabase database("postgres");
  if (!database.Available()) GTEST_SKIP() << "no PostgreSQL test cluster (scripts/pg-test-cluster)";
  Node other(database.Url());
  std::uint16_t port = 0;
  {
    // This node runs only to learn a port that can be bound again; it is gone at the end of the
    // block.
    Node first(database.Url());
    port = first.port;
  }
  // What a run at that address that crashed leaves behind.
  const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/rooms";
  CallDeadlines deadlines;
  PostgresConnection sql(database.Url(), deadlines);
  // The time is the present, so the planted node counts as recently seen.
  sql.Query("INSERT INTO room_nodes (node_id, url, seen_at) VALUES ('crashed-run', $1, $2)", {url, SystemMilliseconds()});
  sql.Query("INSERT INTO room_registry (name, node_id, players, max_players, open, visible) "
            "VALUES ('BEFORE_RESTART', 'crashed-run', 3, 10, 1, 1)", {});
  TestRoomSocket seeker(other.port, other.Ticket("restart-seeker"));
  // The redirect proves that the planted rows are believed; without it, the room_not_found below
  // would show nothing.
  EXPECT_EQ(seeker.Request({{"op", "join"}, {"room", "BEFORE_RESTART"}})["op"], "redirect");

  ServerConfig config;
  // The port is fixed this time, so that the new run has the same url as the crashed one.
  config.listen = "127.0.0.1:" + std::to_string(port);
  config.db = database.Url();
  config.assetsDir = SNAPOPEN_SERVER_ASSETS;
  ServerApp again;
  ASSERT_EQ(again.Start(config), port);
  // The question goes to the other node, and only once: the name must be free as soon as Start has
  // returned.
  EXPECT_EQ(seeker.Request({{"op", "join"}, {"room", "BEFORE_RESTART"}, {"rejoin", true}})["code"], "room_not_found");
  again.Stop();
}

}  // namespace
}  // namespace SnapOpen::server

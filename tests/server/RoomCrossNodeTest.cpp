// Two server processes' worth of nodes on one PostgreSQL: a room held by one node is
// found by name and at random from the other, which sends the player there.
#include <gtest/gtest.h>

#include <thread>

#include "app/ServerApp.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/rooms/RoomClient.h"
#include "server/support/TestDatabase.h"
#include "server/support/TestHttpClient.h"
#include "server/support/TestRoomSocket.h"

namespace SnapOpen::server {
namespace {

using Json = nlohmann::json;

struct Node {
  explicit Node(const std::string& url) {
    ServerConfig config;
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
  EXPECT_EQ(byName["url"], a.RoomsUrl());
  EXPECT_EQ(byName["room"], "CROSS");
  const Json random = guest.Request({{"op", "joinRandom"}});
  ASSERT_EQ(random["op"], "redirect") << random;
  EXPECT_EQ(random["room"], "CROSS");
  // Names are unique across the nodes.
  EXPECT_EQ(guest.Request({{"op", "create"}, {"room", "CROSS"}})["code"], "room_exists");

  // The game's client follows the redirect: tickets hold on every node.
  engine::MainThreadQueue queue;
  engine::RoomClient client(engine::RoomClientSettings{b.RoomsUrl()}, queue);
  const std::string ticket = b.Ticket("follower");
  client.ticket = [ticket] { return ticket; };
  client.Connect();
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
  EXPECT_EQ(host.NextOp("playerJoined")["actor"], 2);

  // Once the room is gone from its node, the other node no longer sends players there.
  client.LeaveRoom(true);
  host.Request({{"op", "leave"}});
  Json late;
  for (int i = 0; i < 100; ++i) {
    late = guest.Request({{"op", "join"}, {"room", "CROSS"}});
    if (late["op"] == "error") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(late["code"], "room_not_found");
}

}  // namespace
}  // namespace SnapOpen::server

// The room service against the real server in-process: the upgrade's ticket check,
// rooms and their players, ordering, remote calls, bad messages and dead sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "server/support/TestRoomSocket.h"
#include "server/support/TestServer.h"

namespace SnapOpen::server {
namespace {

using Json = nlohmann::json;

// Runs one server in the test process and plays its clients over real sockets, sending JSON
// operations and checking both the answers and the events other members receive. The fixture
// starts the server before each test body, and Connect logs a device in and opens its socket, so
// one device name stands for one player. Next takes the very next message, while NextOp passes
// over others until the named operation arrives; tests use Next where nothing else may come in
// between. Derived fixtures hand other RoomSettings to the constructor, to shorten the heartbeat
// and the grace or shrink the queue.
class RoomServiceTest : public ::testing::Test {
 protected:
  explicit RoomServiceTest(RoomSettings rooms = {}) : server("sqlite", TestServer::NoLimits(), rooms) {}

  std::unique_ptr<TestRoomSocket> Connect(const std::string& device, const std::string& name = "") {
    auto socket = std::make_unique<TestRoomSocket>(server.Port(), server.Login(device).ticket);
    // No answer is awaited: messages of one socket are handled in order, so the name is set before
    // whatever the test sends next. Without a name nothing is sent at all, which the message count
    // in the metrics test relies on.
    if (!name.empty()) socket->Send({{"op", "setPlayer"}, {"name", name}});
    return socket;
  }
  std::string Metrics() { return server.Client().Get("/metrics").body; }

  TestServer server;
};

TEST_F(RoomServiceTest, UpgradeNeedsAValidTicketOnTheRoomsPath) {
  const auto ticket = server.Login("upgrade-device").ticket;
  EXPECT_EQ(UpgradeStatus(server.Port(), "/rooms", {}), 401);
  EXPECT_EQ(UpgradeStatus(server.Port(), "/rooms", {{"Authorization", "Bearer not-a-ticket"}}), 401);
  // The ticket is good in this case and the next, so the path and then the version alone cause the
  // refusal.
  EXPECT_EQ(UpgradeStatus(server.Port(), "/elsewhere", {{"Authorization", "Bearer " + ticket}}), 404);
  EXPECT_EQ(UpgradeStatus(server.Port(), "/rooms?v=2", {{"Authorization", "Bearer " + ticket}}), 400);
  EXPECT_EQ(UpgradeStatus(server.Port(), "/rooms?v=1", {{"Authorization", "Bearer " + ticket}}), 101);
  // Browsers carry the ticket as a subprotocol beside the protocol's own.
  TestRoomSocket browser(server.Port(), {{"Sec-WebSocket-Protocol", "snapopen-rooms.v1, bearer." + ticket}});
  EXPECT_EQ(browser.welcome()["v"], 1);
  EXPECT_EQ(browser.welcome()["region"], "us");
  // The four refusals above are counted; the two upgrades that succeeded are not.
  EXPECT_NE(Metrics().find("snapopen_room_upgrades_refused_total 4"), std::string::npos);
}

TEST_F(RoomServiceTest, RoomsByNameWithActorsMasterAndProperties) {
  auto alice = Connect("alice", "ALICE");
  auto bob = Connect("bob", "BOB");
  // The lowercase "randomseed" is an ordinary property that a client may set; the reserved key
  // tested below is spelled "randomSeed".
  const Json created = alice->Create("ROOM_ALICE", {{"maxPlayers", 10}, {"props", {{"randomseed", -42}}},
                                                    {"player", {{"props", {{"hatId", "top_hat"}}}}}});
  EXPECT_EQ(created["actor"], 1);
  EXPECT_EQ(created["room"]["master"], 1);
  EXPECT_EQ(created["room"]["props"]["randomseed"], -42);

  const Json taken = bob->Request({{"op", "create"}, {"room", "ROOM_ALICE"}});
  EXPECT_EQ(taken["op"], "error");
  EXPECT_EQ(taken["code"], "room_exists");

  // The player's properties travel inside the join, so the others get them with playerJoined and
  // need no second update.
  const Json joined = bob->Request({{"op", "join"}, {"room", "ROOM_ALICE"}, {"player", {{"props", {{"hatId", "cap"}}}}}});
  ASSERT_EQ(joined["op"], "joined");
  EXPECT_EQ(joined["actor"], 2);
  ASSERT_EQ(joined["room"]["players"].size(), 2u);
  EXPECT_EQ(joined["room"]["players"][0]["name"], "ALICE");
  EXPECT_EQ(joined["room"]["players"][0]["props"]["hatId"], "top_hat");
  const Json entered = alice->NextOp("playerJoined");
  EXPECT_EQ(entered["actor"], 2);
  EXPECT_EQ(entered["name"], "BOB");
  EXPECT_EQ(entered["props"]["hatId"], "cap");

  // A property update reaches everyone, the sender too, stamped with the sender.
  bob->Send({{"op", "setPlayer"}, {"props", {{"hatId", "crown"}}}});
  for (auto* socket : {alice.get(), bob.get()}) {
    const Json update = socket->NextOp("playerProps");
    EXPECT_EQ(update["actor"], 2);
    EXPECT_EQ(update["props"], Json({{"hatId", "crown"}}));
  }
  // The start is the server's: drawn once, on the master's request, and closed to joiners.
  EXPECT_EQ(bob->Request({{"op", "startMatch"}})["code"], "not_master");
  // One reserved key is enough to refuse the whole table: "mode" is accepted with startMatch
  // below, so in the second case it is "randomSeed" that fails.
  for (const Json& forged : {Json{{"start", true}}, Json{{"randomSeed", 4}, {"mode", 1}}, Json{{"matchId", "x"}}})
    EXPECT_EQ(alice->Request({{"op", "setRoom"}, {"props", forged}})["code"], "reserved_property") << forged;
  // Even the master's own startMatch may not supply a value the server sets.
  EXPECT_EQ(alice->Request({{"op", "startMatch"}, {"props", {{"starttime", 1}}}})["code"], "reserved_property");
  alice->Send({{"op", "startMatch"}, {"props", {{"mode", "ten"}}}});
  // Both copies are kept so they can be compared at the end: the seed, match id and start time
  // must be the same for each member, not merely well formed.
  Json starts[2];
  for (int i = 0; i < 2; ++i) {
    starts[i] = (i == 0 ? alice : bob)->NextOp("roomProps");
    EXPECT_EQ(starts[i]["actor"], 1);
    EXPECT_EQ(starts[i]["props"]["start"], true);
    EXPECT_EQ(starts[i]["props"]["mode"], "ten");
    EXPECT_TRUE(starts[i]["props"]["randomSeed"].is_number_integer());
    EXPECT_EQ(starts[i]["props"]["matchId"].get<std::string>().size(), 32u);
    EXPECT_GE(starts[i]["props"]["starttime"].get<double>(), 0.0);
    EXPECT_FALSE(starts[i]["open"]);
    EXPECT_FALSE(starts[i]["visible"]);
  }
  EXPECT_EQ(starts[0], starts[1]);
  // A second start is refused, so the values drawn for the match cannot change under the players.
  EXPECT_EQ(alice->Request({{"op", "startMatch"}})["code"], "conflict");
  auto carol = Connect("carol");
  // Only two of ten places are taken, so it is the start that keeps carol out, not a lack of room.
  EXPECT_EQ(carol->Request({{"op", "join"}, {"room", "ROOM_ALICE"}})["code"], "room_closed");
}

TEST_F(RoomServiceTest, RandomJoinTakesOnlyOpenVisibleRoomsWithAPlace) {
  auto full = Connect("full");
  // Each of the three rooms fails one condition only: this one has its single place taken, the
  // next is not visible and the last is not open.
  full->Create("FULL", {{"maxPlayers", 1}});
  auto hidden = Connect("hidden");
  hidden->Create("JOIN_HIDDEN", {{"visible", false}});
  auto closed = Connect("closed");
  closed->Create("CLOSED");
  closed->Send({{"op", "setRoom"}, {"open", false}});
  // The seeker asks over another socket, so the test waits until the room is known to be closed;
  // otherwise the two messages could race.
  closed->NextOp("roomProps");

  auto seeker = Connect("seeker");
  EXPECT_EQ(seeker->Request({{"op", "joinRandom"}})["code"], "no_room");
  // All three rooms exist, so no_room above came from the filter and not from an empty server.
  EXPECT_EQ(seeker->Request({{"op", "stats"}})["rooms"], 3);
  // A hidden room is found by its whole name only.
  EXPECT_EQ(seeker->Request({{"op", "join"}, {"room", "JOIN_HIDDEN"}})["op"], "joined");
  // The seeker has to be out of the hidden room before it can join another.
  seeker->Request({{"op", "leave"}, {"inactive", true}});

  auto open = Connect("open");
  open->Create("OPEN");
  const Json joined = seeker->Request({{"op", "joinRandom"}});
  ASSERT_EQ(joined["op"], "joined");
  EXPECT_EQ(joined["room"]["name"], "OPEN");
}

TEST_F(RoomServiceTest, ActorNumbersAreNeverReusedAndTheMasterPassesToTheLowest) {
  auto a = Connect("a");
  auto b = Connect("b");
  auto c = Connect("c");
  a->Create("R");
  EXPECT_EQ(b->Request({{"op", "join"}, {"room", "R"}})["actor"], 2);
  EXPECT_EQ(c->Request({{"op", "join"}, {"room", "R"}})["actor"], 3);
  b->Request({{"op", "leave"}});
  // The same player comes back as 4; number 2 stays used up after the leave.
  EXPECT_EQ(b->Request({{"op", "join"}, {"room", "R"}})["actor"], 4);

  // Takes c's notice of the first leave off its queue, so that the next playerLeft it reads in the
  // loop is the one for actor 1.
  EXPECT_EQ(c->NextOp("playerLeft")["actor"], 2);
  a->Request({{"op", "leave"}});
  for (auto* socket : {b.get(), c.get()}) {
    const Json left = socket->NextOp("playerLeft");
    EXPECT_EQ(left["actor"], 1);
    EXPECT_EQ(left["cause"], "left");
    // With 1 gone, c holds 3 and b holds 4, so the lowest number left is 3.
    EXPECT_EQ(socket->NextOp("masterChanged")["master"], 3);
  }
}

TEST_F(RoomServiceTest, UpdatesFromSeveralSendersArriveInOneOrderForAll) {
  auto a = Connect("order-a");
  auto b = Connect("order-b");
  a->Create("ORDER");
  b->Request({{"op", "join"}, {"room", "ORDER"}});
  // Both members must be in the room before the first update, or one would see fewer than the
  // other.
  a->NextOp("playerJoined");
  constexpr int kEach = 50;
  // b sends from a second thread so that the two streams mix; each socket is still used for
  // sending by one thread only.
  std::thread other([&] {
    for (int i = 0; i < kEach; ++i) b->Send({{"op", "setRoom"}, {"props", {{"b", i}}}});
  });
  for (int i = 0; i < kEach; ++i) a->Send({{"op", "setRoom"}, {"props", {{"a", i}}}});
  other.join();
  // Collects the property tables of the 100 updates, fifty from each sender, as text such as
  // {"a":0}. How they interleave may differ from run to run, so the two members' lists are
  // compared with each other and not with a fixed order.
  auto sequence = [](TestRoomSocket& socket) {
    std::vector<std::string> seen;
    while (seen.size() < 2 * kEach) seen.push_back(socket.NextOp("roomProps")["props"].dump());
    return seen;
  };
  EXPECT_EQ(sequence(*a), sequence(*b));
}

TEST_F(RoomServiceTest, RemoteCallsReachEveryoneWithTheServersSender) {
  auto a = Connect("rpc-a");
  auto b = Connect("rpc-b");
  a->Create("RPC");
  b->Request({{"op", "join"}, {"room", "RPC"}});
  // A client naming another actor as the sender is not believed.
  b->Send({{"op", "rpc"}, {"view", 1}, {"name", "PlayerLose"}, {"args", {1}}, {"actor", 1}});
  for (auto* socket : {a.get(), b.get()}) {
    const Json call = socket->NextOp("rpc");
    EXPECT_EQ(call["actor"], 2);
    EXPECT_EQ(call["name"], "PlayerLose");
    EXPECT_EQ(call["args"], Json::array({1}));
    EXPECT_EQ(call["view"], 1);
  }
}

TEST_F(RoomServiceTest, BadMessagesAreAnsweredWithErrorsAndTheSocketStays) {
  auto a = Connect("bad");
  // The texts are sent raw, since some are not valid JSON or not an object. The socket is in no
  // room during these cases, which is why the rpc is answered with not_in_room.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "bad_message"},
      {"[1,2]", "bad_message"},
      {R"({"id":7})", "bad_message"},
      {R"({"op":"teleport"})", "unknown_op"},
      {R"({"op":"rpc","view":1,"name":"X"})", "not_in_room"},
      {R"({"op":"create","room":""})", "bad_room_name"},
      {R"({"op":"create","room":"R","maxPlayers":61})", "bad_message"},
      {R"({"op":"create","room":"R","props":[1]})", "bad_message"},
      {R"({"op":"setPlayer","name":"   "})", "bad_message"},
      {R"({"op":"setPlayer","name":"A NAME FAR LONGER THAN THE RULES ALLOW"})", "bad_message"},
      {R"({"op":"join","room":"NOWHERE"})", "room_not_found"},
  };
  for (const auto& [text, code] : cases) {
    a->SendText(text);
    // Next rather than NextOp: each bad message must bring its error as the very next message.
    const Json answer = a->Next();
    EXPECT_EQ(answer["op"], "error") << text;
    EXPECT_EQ(answer["code"], code) << text;
  }
  // The same socket still opens a room after eleven refusals. Being in a room also means that the
  // next rpc fails for its view and not for lack of a room.
  a->Create("STILL_HERE");
  a->SendText(R"({"op":"rpc","view":"one","name":"X"})");
  EXPECT_EQ(a->NextOp("error")["code"], "bad_message");
  // A setRoom that names nothing to change is an error, not a silent success.
  a->SendText(R"({"op":"setRoom"})");
  EXPECT_EQ(a->NextOp("error")["code"], "bad_message");
  EXPECT_EQ(a->Request({{"op", "time"}})["op"], "time");

  // Frame type 2 is binary in WebSocket. It goes out on a socket of its own, apart from the one
  // checked above.
  SilentRoomSocket raw(server.Port(), server.Login("binary").ticket);
  raw.SendFrame(2, "\x01\x02");
}

TEST_F(RoomServiceTest, RequestIdsAClientCannotHoldAreRefused) {
  auto a = Connect("ids");
  // A double holds whole numbers exactly only up to 2^53, which is the first value here; the next
  // two are 2^63 and 2^64 - 1, at the edges of 64-bit integers.
  for (const std::string id : {"9007199254740992", "9223372036854775808", "18446744073709551615", "-1", "1.5", "\"7\"",
                               "null"}) {
    // The frame is put together as text so that the id reaches the server exactly as written.
    a->SendText(R"({"op":"time","id":)" + id + "}");
    const Json answer = a->Next();
    EXPECT_EQ(answer["code"], "bad_message") << id;
    EXPECT_EQ(answer["for"], "time") << id;
    // An unusable id is not echoed; the client can tell what failed only from "for".
    EXPECT_FALSE(answer.contains("re")) << id;
  }
  // 2^53 - 1 is the largest id accepted, one below the first refused value.
  a->SendText(R"({"op":"time","id":9007199254740991})");
  EXPECT_EQ(a->Next()["re"], 9007199254740991);
}

TEST_F(RoomServiceTest, TablesPastThePropertyLimitAreRefusedAsTooLarge) {
  const Json big = {{"blob", std::string(9000, 'x')}};
  auto host = Connect("props-host");
  host->Create("PROPS");
  auto a = Connect("props-a");
  // One request for each place a table can enter: a new room's properties, and the player's own on
  // create, on join and in setPlayer.
  const std::vector<Json> requests = {
      {{"op", "create"}, {"room", "BIG"}, {"props", big}},
      {{"op", "create"}, {"room", "BIG"}, {"player", {{"props", big}}}},
      {{"op", "join"}, {"room", "PROPS"}, {"player", {{"props", big}}}},
      {{"op", "setPlayer"}, {"props", big}},
  };
  for (const auto& request : requests) {
    const Json answer = a->Request(request);
    EXPECT_EQ(answer["code"], "props_too_large") << request["op"];
    EXPECT_EQ(answer["for"], request["op"]);
  }
  // Only PROPS is there, so neither refused create left a BIG room behind.
  EXPECT_EQ(a->Request({{"op", "stats"}})["rooms"], 1);
}

TEST_F(RoomServiceTest, ARoomIsReleasedBeforeTheLeaverHearsLeft) {
  auto a = Connect("relet-a");
  auto b = Connect("relet-b");
  for (int i = 0; i < 200; ++i) {
    // The two players take turns, so each create comes from another socket right after "left" was
    // heard. If that answer went out before the name was free, some round would get room_exists.
    auto& owner = i % 2 ? *a : *b;
    ASSERT_EQ(owner.Request({{"op", "create"}, {"room", "RELET"}})["op"], "joined") << "round " << i;
    ASSERT_EQ(owner.Request({{"op", "leave"}})["op"], "left");
  }
}

TEST_F(RoomServiceTest, TheWelcomeListsTheOperationsAndTheRejoinTime) {
  auto a = Connect("welcome");
  EXPECT_EQ(a->welcome()["v"], 1);
  // The fixture passes default settings here, so this pins the default grace that clients are
  // told.
  EXPECT_EQ(a->welcome()["rejoinSeconds"], 20);
  for (const char* op : {"joinOrCreate", "startMatch", "joinRandom", "create", "rpc"})
    EXPECT_NE(std::find(a->welcome()["ops"].begin(), a->welcome()["ops"].end(), op), a->welcome()["ops"].end()) << op;
}

TEST_F(RoomServiceTest, JoinOrCreateFillsAnOpenRoomBeforeOpeningAnother) {
  auto first = Connect("jc-first");
  // No room is open yet, so this must create one, and as no name is given the server has to choose
  // it.
  const Json opened = first->Request({{"op", "joinOrCreate"}, {"maxPlayers", 2}, {"props", {{"mode", 1}}}});
  ASSERT_EQ(opened["op"], "joined") << opened;
  EXPECT_TRUE(opened["created"]);
  EXPECT_EQ(opened["room"]["props"]["mode"], 1);
  const std::string name = opened["room"]["name"];
  EXPECT_FALSE(name.empty());

  auto second = Connect("jc-second");
  const Json joined = second->Request({{"op", "joinOrCreate"}, {"maxPlayers", 2}});
  EXPECT_FALSE(joined["created"]);
  EXPECT_EQ(joined["room"]["name"], name);
  // Two of two places are now taken, which forces the third player into a new room.
  EXPECT_EQ(joined["actor"], 2);
  // The room is full: the next one opens a room of its own, under the name asked for.
  auto third = Connect("jc-third");
  const Json another = third->Request({{"op", "joinOrCreate"}, {"room", "THIRDS"}});
  EXPECT_TRUE(another["created"]);
  EXPECT_EQ(another["room"]["name"], "THIRDS");
  // The name and the visible flag do not open a second room: the fourth player lands in the
  // existing THIRDS.
  EXPECT_EQ(Connect("jc-fourth")->Request({{"op", "joinOrCreate"}, {"room", "THIRDS"}, {"visible", false}})["room"]["name"],
            "THIRDS");
  // The third player is still in THIRDS, so the request is refused instead of moving the player.
  EXPECT_EQ(third->Request({{"op", "joinOrCreate"}})["code"], "already_in_room");
}

TEST_F(RoomServiceTest, PlayersPressingAtOnceFillRoomsOfTenWithoutGaps) {
  constexpr int kPlayers = 100;
  std::vector<std::unique_ptr<TestRoomSocket>> sockets;
  for (int i = 0; i < kPlayers; ++i) sockets.push_back(Connect("rush-" + std::to_string(i)));
  // Every socket is connected before the first request, and no answer is read until all are sent,
  // so the requests press on the server together.
  for (int i = 0; i < kPlayers; ++i) sockets[i]->Send({{"op", "joinOrCreate"}, {"id", 1}, {"maxPlayers", 10}});
  std::map<std::string, int> rooms;
  for (auto& socket : sockets) {
    const Json joined = socket->NextOp("joined");
    ++rooms[joined["room"]["name"].get<std::string>()];
  }
  // 100 players at ten to a room need exactly ten rooms; one opened too early would show up as an
  // eleventh name or a count below ten.
  EXPECT_EQ(rooms.size(), 10u);
  for (const auto& [name, players] : rooms) EXPECT_EQ(players, 10) << name;
}

TEST_F(RoomServiceTest, ALeaveLeavesAtOnceWhateverItsInactiveFlag) {
  auto a = Connect("leave-a");
  auto b = Connect("leave-b");
  a->Create("LEAVES");
  b->Request({{"op", "join"}, {"room", "LEAVES"}});
  EXPECT_EQ(b->Request({{"op", "leave"}, {"inactive", true}})["op"], "left");
  const Json left = a->NextOp("playerLeft");
  EXPECT_EQ(left["cause"], "left");
  // The default grace is 20 seconds, so a held place would still be there; not_a_member shows that
  // the leave kept none, despite the flag.
  EXPECT_EQ(b->Request({{"op", "join"}, {"room", "LEAVES"}, {"rejoin", true}})["code"], "not_a_member");
}

class RoomRejoinTest : public RoomServiceTest {
 protected:
  // Static because the result is needed for the base class, before this object exists. The
  // one-second heartbeat lets the tests see a silent socket found out within a few seconds.
  static RoomSettings Limits(int rejoinSeconds) {
    RoomSettings s;
    s.rejoinSeconds = rejoinSeconds;
    s.heartbeatSeconds = 1;
    return s;
  }
  explicit RoomRejoinTest(int rejoinSeconds = 2) : RoomServiceTest(Limits(rejoinSeconds)) {}

  // A match room of a master and a guest whose socket the test may drop.
  void Meet(TestRoomSocket& master, TestRoomSocket& guest) {
    // The creator becomes actor 1 and the guest actor 2. The wait at the end makes sure that the
    // master's queue is past the join before a test drops either socket.
    master.Create("HELD", {{"player", {{"props", {{"hatId", "cap"}}}}}});
    guest.Request({{"op", "join"}, {"room", "HELD"}, {"player", {{"props", {{"hatId", "crown"}}}}}});
    master.NextOp("playerJoined");
  }
};

class RoomNoRejoinTest : public RoomRejoinTest {
 protected:
  // Zero seconds of grace means that a lost socket gives up its place without a held phase.
  RoomNoRejoinTest() : RoomRejoinTest(0) {}
};

TEST_F(RoomNoRejoinTest, WithoutAGraceADeadSocketLeavesAtOnce) {
  auto a = Connect("dead-a");
  a->Create("DEAD");
  {
    auto b = Connect("dead-b");
    b->Request({{"op", "join"}, {"room", "DEAD"}});
    a->NextOp("playerJoined");
  }  // b's socket is dropped without a leave
  // Next and not NextOp, so that a playerInactive sent before the leave would fail the test.
  const Json next = a->Next();
  EXPECT_EQ(next["op"], "playerLeft");
  EXPECT_EQ(next["actor"], 2);
  EXPECT_EQ(next["cause"], "disconnected");
}

TEST_F(RoomRejoinTest, AClosedSocketsPlaceIsHeldThenTakenBackWithItsActorAndState) {
  auto master = Connect("held-master");
  // The ticket is kept, since the second socket must belong to the same player; Connect would not
  // hand it out.
  const auto ticket = server.Login("held-guest").ticket;
  auto guest = std::make_unique<TestRoomSocket>(server.Port(), ticket);
  Meet(*master, *guest);
  guest.reset();
  const Json inactive = master->NextOp("playerInactive");
  EXPECT_EQ(inactive["actor"], 2);
  // This change happens while the guest is away. The rejoin answer must carry it, as the guest
  // never received the event.
  master->Send({{"op", "setRoom"}, {"props", {{"round", 2}}}});
  master->NextOp("roomProps");

  TestRoomSocket back(server.Port(), ticket);
  const Json seen = back.Request({{"op", "join"}, {"room", "HELD"}});
  EXPECT_EQ(seen["code"], "already_in_room");  // a plain join does not take the held place
  // This has to arrive within the two seconds of grace that began when the socket was dropped.
  const Json rejoined = back.Request({{"op", "join"}, {"room", "HELD"}, {"rejoin", true}});
  ASSERT_EQ(rejoined["op"], "joined") << rejoined;
  EXPECT_TRUE(rejoined["rejoined"]);
  EXPECT_EQ(rejoined["actor"], 2);
  EXPECT_EQ(rejoined["room"]["props"]["round"], 2);
  EXPECT_EQ(rejoined["room"]["master"], 1);
  // The rejoin sent no properties, so the crown can only come from the held place.
  EXPECT_EQ(rejoined["room"]["players"][1]["props"]["hatId"], "crown");
  EXPECT_FALSE(rejoined["room"]["players"][1].contains("inactive"));
  EXPECT_EQ(master->NextOp("playerActive")["actor"], 2);
  // The place is a full member again: its calls carry its old number.
  back.Send({{"op", "rpc"}, {"view", 1}, {"name", "PlayerLose"}, {"args", {2}}});
  EXPECT_EQ(master->NextOp("rpc")["actor"], 2);
}

TEST_F(RoomRejoinTest, TheGraceEndsInALeaveAndTheMasterPassesWhileHeld) {
  auto guest = Connect("grace-guest");
  const auto ticket = server.Login("grace-master").ticket;
  auto master = std::make_unique<TestRoomSocket>(server.Port(), ticket);
  Meet(*master, *guest);
  master.reset();
  EXPECT_EQ(guest->NextOp("playerInactive")["actor"], 1);
  // The master role does not wait for the grace to end: it passes to 2 while place 1 is still
  // held.
  EXPECT_EQ(guest->NextOp("masterChanged")["master"], 2);
  auto late = Connect("grace-late");
  const Json view = late->Request({{"op", "join"}, {"room", "HELD"}});
  // A player who joins during the grace still sees the held place, marked inactive.
  EXPECT_TRUE(view["room"]["players"][0]["inactive"]);
  // The leave comes only when the two seconds of grace are over, so the wait is allowed five.
  const Json left = guest->NextOp("playerLeft", std::chrono::seconds(5));
  EXPECT_EQ(left["actor"], 1);
  EXPECT_EQ(left["cause"], "disconnected");
  TestRoomSocket back(server.Port(), ticket);
  // The guest and the late player keep the room alive, so the answer concerns the lost place; the
  // next check shows the different code for a room that does not exist.
  EXPECT_EQ(back.Request({{"op", "join"}, {"room", "HELD"}, {"rejoin", true}})["code"], "not_a_member");
  EXPECT_EQ(back.Request({{"op", "join"}, {"room", "NOWHERE"}, {"rejoin", true}})["code"], "room_not_found");
}

TEST_F(RoomRejoinTest, ARejoinOverASilentlyCutSocketTakesThePlaceAtOnce) {
  auto master = Connect("cut-master");
  master->Create("CUT");
  const auto ticket = server.Login("cut-guest").ticket;
  // The old socket stops reading and answering without closing: the server cannot tell yet.
  SilentRoomSocket cut(server.Port(), ticket);
  cut.SendFrame(1, R"({"op":"join","room":"CUT"})");
  EXPECT_EQ(master->NextOp("playerJoined")["actor"], 2);
  TestRoomSocket again(server.Port(), ticket);
  // The old socket still counts as connected at this point, so the rejoin has to push it out
  // instead of waiting for the heartbeat to find it dead.
  const Json rejoined = again.Request({{"op", "join"}, {"room", "CUT"}, {"rejoin", true}});
  ASSERT_EQ(rejoined["op"], "joined") << rejoined;
  EXPECT_EQ(rejoined["actor"], 2);
  // The cut socket's death, past the heartbeat and the grace, costs the place nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  again.Send({{"op", "rpc"}, {"view", 1}, {"name", "Ping"}});
  // The very next message is the call, so the master heard neither playerInactive nor playerLeft
  // about the exchange.
  const Json next = master->Next();
  EXPECT_EQ(next["op"], "rpc") << next;
  EXPECT_EQ(next["actor"], 2);
  EXPECT_NE(Metrics().find("snapopen_room_disconnects_total{cause=\"replaced\"} 1"), std::string::npos);
}

TEST_F(RoomRejoinTest, ASecondSocketOfThePlayerIsToldItReplacedTheFirst) {
  const auto ticket = server.Login("twice").ticket;
  TestRoomSocket first(server.Port(), ticket);
  first.Create("TWICE");
  TestRoomSocket second(server.Port(), ticket);
  // The close reaches the first socket on its own time, so the test polls for up to about two
  // seconds.
  for (int i = 0; i < 200 && !first.closedBecause(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The close code 4000 tells the older client that it was replaced, unlike a plain lost
  // connection.
  EXPECT_EQ(first.closedBecause().value_or(""), "closed 4000");
  // Opening the second socket did not move the player into the room by itself; the rejoin does,
  // and gives back number 1.
  EXPECT_EQ(second.Request({{"op", "join"}, {"room", "TWICE"}, {"rejoin", true}})["actor"], 1);
}

TEST_F(RoomRejoinTest, ASocketCutWithoutAWordIsHeldAfterTheHeartbeatAndRejoined) {
  auto master = Connect("silent-master");
  master->Create("SILENT");
  const auto ticket = server.Login("silent-guest").ticket;
  {
    SilentRoomSocket silent(server.Port(), ticket);
    silent.SendFrame(1, R"({"op":"join","room":"SILENT"})");
    EXPECT_EQ(master->NextOp("playerJoined")["actor"], 2);
    // The silent socket is still open here, so only the unanswered heartbeat can make the place
    // inactive. The guest then comes back within the two seconds of grace.
    EXPECT_EQ(master->NextOp("playerInactive", std::chrono::seconds(5))["actor"], 2);
  }
  TestRoomSocket back(server.Port(), ticket);
  EXPECT_EQ(back.Request({{"op", "join"}, {"room", "SILENT"}, {"rejoin", true}})["actor"], 2);
  EXPECT_EQ(master->NextOp("playerActive")["actor"], 2);
}

class RoomQueueTest : public RoomServiceTest {
 protected:
  // The short queue makes a slow reader overflow soon, the message rate of 0 keeps the flood from
  // being refused, and no grace means that the drop shows as playerLeft at once.
  static RoomSettings Limits() {
    RoomSettings s;
    s.maxQueuedMessages = 16;
    s.messagesPerSecond = 0;
    s.rejoinSeconds = 0;
    return s;
  }
  RoomQueueTest() : RoomServiceTest(Limits()) {}
};

TEST_F(RoomQueueTest, AReaderThatCannotKeepUpIsDisconnected) {
  auto a = Connect("flood-a");
  a->Create("FLOOD");
  SilentRoomSocket slow(server.Port(), server.Login("flood-b").ticket);
  slow.SendFrame(1, R"({"op":"join","room":"FLOOD"})");
  a->NextOp("playerJoined");
  const Json big = {{"op", "rpc"}, {"view", 1}, {"name", "Big"}, {"args", {std::string(8000, 'x')}}};
  // The sender keeps up with its own echoes; the silent reader falls behind until dropped.
  bool dropped = false;
  // The network buffers take in data before the server's queue starts to grow, so up to 4000
  // messages of about 8 kB are sent.
  for (int burst = 0; burst < 500 && !dropped; ++burst) {
    // Eight are sent and then eight read, so the sender's own echoes stay below the queue limit of
    // 16 and it is not dropped itself.
    for (int j = 0; j < 8; ++j) a->Send(big);
    for (int j = 0; j < 8 && !dropped; ++j) dropped = a->Next()["op"] == "playerLeft";
  }
  EXPECT_TRUE(dropped);
  EXPECT_NE(Metrics().find("cause=\"slow_consumer\"} 1"), std::string::npos);
}

TEST(RoomRateTest, MessagesBeyondTheRateAreRefusedInAnswerToTheirRequest) {
  RoomSettings rooms;
  rooms.messagesPerSecond = 5;
  TestServer server("sqlite", TestServer::NoLimits(), rooms);
  TestRoomSocket socket(server.Port(), server.Login("rate").ticket);
  // All thirty go out without waiting, so they arrive far faster than five a second. The id holds
  // the loop number, which lets the answers be matched later.
  for (int i = 0; i < 30; ++i) socket.Send({{"op", i % 2 ? "time" : "create"}, {"id", i}, {"room", "R" + std::to_string(i)}});
  int refused = 0;
  for (int i = 0; i < 30; ++i) {
    const Json answer = socket.Next();
    // Other errors are expected too, such as a second create while already in a room; only
    // refusals for the rate are counted.
    if (answer["op"] != "error" || answer["code"] != "rate_limited") continue;
    ++refused;
    ASSERT_TRUE(answer.contains("re")) << answer.dump();
    // Odd ids were sent as "time" and even ones as "create", so a refusal with "re" 7 must name
    // "time".
    EXPECT_EQ(answer["for"], answer["re"].get<int>() % 2 ? "time" : "create");
  }
  // Five messages in a second pass at the least, so no more than 25 of 30 can be refused. The
  // lower bound leaves room for a slow run, in which more of them get through.
  EXPECT_GE(refused, 15);
  EXPECT_LE(refused, 25);
}

// Nesting is refused before parsing at any frame size the node may allow, and nothing
// deep reaches the other members.
TEST(RoomDepthTest, DeepFramesAreRefusedAndNotRelayed) {
  RoomSettings rooms;
  // The deepest frame below has about 800,000 brackets and fits in 1 MiB, so it is refused for its
  // depth and not for its size.
  rooms.maxMessageBytes = 1024 * 1024;
  TestServer server("sqlite", TestServer::NoLimits(), rooms);
  TestRoomSocket a(server.Port(), server.Login("deep-a").ticket);
  TestRoomSocket b(server.Port(), server.Login("deep-b").ticket);
  a.Create("DEEP");
  b.Request({{"op", "join"}, {"room", "DEEP"}});
  // nested(2) gives "[[]]", so the number of levels is the number of opening brackets.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // The frame's own object is the first level and "args" the second.
  auto rpc = [&](int levels) { return R"({"op":"rpc","view":1,"name":"X","args":[)" + nested(levels - 2) + "]}"; };
  // 65 is the first depth refused, as 64 passes below; the larger ones would strain a parser that
  // recurses once for each level.
  for (const int levels : {65, 8000, 400000}) {
    b.SendText(rpc(levels));
    const Json answer = b.NextOp("error");
    EXPECT_EQ(answer["code"], "bad_message") << levels;
  }
  // The limit is not tied to rpc: the frame, "props" and 63 arrays make 65 levels here as well.
  b.SendText(R"({"op":"setRoom","props":{"k":)" + nested(63) + "}}");
  EXPECT_EQ(b.NextOp("error")["code"], "bad_message");
  b.SendText(rpc(64));
  const Json relayed = a.NextOp("rpc");
  EXPECT_EQ(relayed["actor"], 2) << "the deepest frame allowed still goes through";
  // The sender's socket is still in use after all the refusals.
  EXPECT_EQ(b.Request({{"op", "time"}})["op"], "time");
}

TEST_F(RoomServiceTest, MetricsCountRoomsPlayersAndMessages) {
  auto a = Connect("metrics");
  a->Create("M");
  const std::string metrics = Metrics();
  // The line break is part of the search, so a value such as 10 would not match.
  EXPECT_NE(metrics.find("snapopen_rooms 1\n"), std::string::npos);
  EXPECT_NE(metrics.find("snapopen_room_players 1\n"), std::string::npos);
  // The create is the only message so far, since Connect without a name sends none.
  EXPECT_NE(metrics.find("snapopen_room_messages_in_total 1\n"), std::string::npos);
}

}  // namespace
}  // namespace SnapOpen::server

// MultiplayerManager against the real room service in-process: the game's engine on
// the manual clock holds the manager, and other players are bare room clients.
#include <gtest/gtest.h>

#include <fstream>

#include "app/AssetsDir.h"
#include "app/PopupManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/RoomFixture.h"
#include "platform/rooms/NetworkedView.h"
#include "platform/rooms/RoomClient.h"
#include "player/PlayerPrefsMethods.h"
#include "store/Store.h"

namespace SnapOpen::testing {
namespace {

using Json = nlohmann::json;

// Drives the game's multiplayer manager through quick matches, joins, starts and an outage against
// a room service running in the test's own process. A typical test brings the manager online, acts
// through it or through a bare client, and then runs frames until the effect shows, since answers
// arrive over the network. Actor numbers follow the order of joining, so a room's maker is 1 and
// the second player is 2. The payout lookup at the end needs no service.
class MultiplayerManagerTest : public RoomFixture {
 protected:
  void BuildScene(engine::Scene& scene) override {
    scene.CreateNode("Popup Manager").AddComponent<PopupManager>();
    manager = &scene.CreateNode("Multiplayer Manager").AddComponent<MultiplayerManager>();
    view = &scene.CreateNode("Match View").AddComponent<engine::NetworkedView>();
  }
  // A quick match of ours, and another player in it.
  std::unique_ptr<Peer> RoomWithGuest(const std::string& device) {
    manager->JoinRoom();
    EXPECT_TRUE(Until([&] { return Rooms().inRoom(); }));
    auto guest = NewPeer(device);
    // The quick match's room is named after its maker, so player ZED opens ROOM_ZED.
    guest->rooms->JoinRoom("ROOM_ZED");
    // Both sides must agree before a test goes on: the guest knows it is in, and our copy of the
    // room counts two players.
    EXPECT_TRUE(Until([&] { return guest->rooms->inRoom() && Rooms().currentRoom()->playerCount() == 2; }));
    return guest;
  }

  engine::NetworkedView* view = nullptr;
};

TEST_F(MultiplayerManagerTest, TheFirstQuickMatchMakesTheRoomInOneStepAndSaysSoOnce) {
  Online();
  ASSERT_TRUE(Rooms().Offers("joinOrCreate"));
  std::vector<bool> inRoomWhenCreated;
  std::vector<std::pair<bool, int>> lobby;
  // Recording inRoom at the moment of the event checks two things at once: a single entry means it
  // fired once, and `true` means the room was already joined by then.
  manager->onCreateRoom.AddListener([&] { inRoomWhenCreated.push_back(Rooms().inRoom()); });
  manager->onUpdateLobby.AddListener([&](bool master, int players) { lobby.emplace_back(master, players); });
  manager->JoinRoom();
  ASSERT_TRUE(Until([&] { return Rooms().inRoom(); }));
  EXPECT_EQ(inRoomWhenCreated, std::vector<bool>{true});
  EXPECT_EQ(manager->roomName, "ROOM_ZED");
  EXPECT_EQ(manager->myCurrentRoom()->customProperties["randomseed"], manager->roomSeed);
  EXPECT_EQ(manager->myCurrentRoom()->maxPlayers, manager->info.maxPlayersPerRoom);
  EXPECT_EQ(lobby, (std::vector<std::pair<bool, int>>{{true, 1}}));
  EXPECT_EQ(Rooms().localPlayer().customProperties, Json({{"hatId", player->currentHat}}));
}

TEST_F(MultiplayerManagerTest, WithEveryRoomFullOrClosedTheRandomJoinFailsAndARoomIsMade) {
  StartServer();
  Peer full(port, "full-room");
  peers = {&full};
  Launch();
  ASSERT_TRUE(Until([&] { return full.rooms->state() == engine::RoomClient::State::Connected; }));
  engine::RoomOptions one;
  // One place, taken by the room's own maker, leaves a room that exists but cannot be joined.
  one.maxPlayers = 1;
  full.rooms->CreateRoom("ALONE", one);
  ASSERT_TRUE(Until([&] { return full.rooms->inRoom(); }));
  player->Initialize();
  ASSERT_TRUE(Until([&] { return PlayerManager::status != ConnectionStatus::Off; }));
  player->playerName = "ZED";
  manager->ConnectToMaster();
  ASSERT_TRUE(Until([&] { return manager->status == ConnectionStatus::Connected; }));
  // The full room has to be in our count before JoinRoom, or this would repeat the empty-service
  // case instead of the failed random join.
  ASSERT_EQ(Rooms().countOfRooms(), 1);

  int created = 0;
  manager->onCreateRoom.AddListener([&] { ++created; });
  manager->JoinRoom();
  EXPECT_EQ(created, 0);  // a random join first
  ASSERT_TRUE(Until([&] { return Rooms().inRoom(); }));
  EXPECT_EQ(created, 1);
  EXPECT_EQ(manager->roomName, "ROOM_ZED");
}

TEST_F(MultiplayerManagerTest, OnlyTheServersStartStartsTheMatch) {
  Online();
  auto host = NewPeer("host");
  engine::RoomOptions options;
  options.customRoomProperties = {{"randomseed", 77}};
  host->rooms->CreateRoom("HOSTED", options);
  ASSERT_TRUE(Until([&] { return host->rooms->inRoom(); }));
  manager->JoinLocalRoom("HOSTED");
  ASSERT_TRUE(Until([&] { return Rooms().inRoom(); }));
  // A joiner takes the seed from the room's `randomseed` property, not from its own quick match.
  EXPECT_EQ(manager->roomSeed, 77);

  // A master writing the start itself is refused, so nothing starts.
  for (const Json& update : {Json{{"mode", 1}}, Json{{"start", true}, {"starttime", 3.0}, {"randomSeed", 9}}}) {
    host->rooms->SetRoomProperties(update);
    host->rooms->SetRoomProperties({{"probe", update.dump()}});
    ASSERT_TRUE(Until([&] { return !host->roomUpdates.empty() && host->roomUpdates.back().contains("probe"); }));
    Step(2);
    // A playerId of 0 means no match has started; the start sets it to our actor number.
    EXPECT_EQ(manager->playerId, 0) << update;
    EXPECT_FALSE(manager->myCurrentRoom()->customProperties.contains("start")) << update;
  }
  host->rooms->StartMatch();
  ASSERT_TRUE(Until([&] { return manager->playerId != 0; }));
  EXPECT_EQ(manager->playerId, 2);
  const Json& room = manager->myCurrentRoom()->customProperties;
  EXPECT_FLOAT_EQ(manager->multiplayerStartTime, room["starttime"].get<float>());
  EXPECT_TRUE(room["randomSeed"].is_number_integer());
  // Two keys differ only in case: `randomseed` is set when the room is made and stays 77, while
  // `randomSeed` arrives with the start.
  EXPECT_EQ(room["randomseed"], 77);
}

TEST_F(MultiplayerManagerTest, TheMasterStartsWhenItsOwnUpdateComesBack) {
  Online();
  auto guest = RoomWithGuest("guest");

  manager->StartTheMatch();
  EXPECT_EQ(manager->playerId, 0);  // not before the service has passed the start on
  // The start reaches the two clients separately, so the wait covers both before the guest's copy
  // is compared with ours.
  ASSERT_TRUE(Until([&] { return manager->playerId == 1 && !guest->roomUpdates.empty(); }));
  const Json& start = guest->roomUpdates.back();
  EXPECT_EQ(start["start"], true);
  EXPECT_FLOAT_EQ(start["starttime"].get<float>(), manager->multiplayerStartTime);
  EXPECT_TRUE(start["randomSeed"].is_number_integer());
  // The start also closes and hides the room, which keeps later players from joining a running
  // match.
  EXPECT_FALSE(guest->rooms->currentRoom()->isOpen);
  EXPECT_FALSE(guest->rooms->currentRoom()->isVisible);
  // The start clock reads the service's clock, as the guest's does.
  EXPECT_NEAR(manager->multiplayerStartTime, guest->rooms->RoomTime(), 1.0);
  EXPECT_LT(manager->multiplayerStartTime, 60.f);  // counted from the room's opening
}

TEST_F(MultiplayerManagerTest, TheFirstConnectionStoresUsForAnEmptyPreferredRegion) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  // Cleared after the start and before ConnectToMaster, so the value found below was filled in by
  // the connection.
  player->preferredRegion.clear();
  manager->ConnectToMaster();
  ASSERT_TRUE(Until([&] { return manager->status == ConnectionStatus::Connected; }));
  EXPECT_EQ(player->preferredRegion, "us");
  // The region must be in the saved preferences as well as on the player object, or the next
  // launch would not find it.
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("preferredRegion", "").Get<std::string>(), "us");
  EXPECT_EQ(manager->region, "us");
  EXPECT_EQ(manager->regionIndex, 10);
  EXPECT_EQ(manager->regionDict[10], (std::pair<std::string, std::string>{"USA (East)", "us"}));
}

TEST_F(MultiplayerManagerTest, NameAndHatChangesReachTheOthers) {
  Online();
  auto other = RoomWithGuest("other");
  EXPECT_EQ(other->rooms->currentRoom()->players.at(1).nickName, "ZED");

  manager->UpdateNetworkPlayerName("NOVA");
  ASSERT_TRUE(Until([&] { return other->rooms->currentRoom()->players.at(1).nickName == "NOVA"; }));
  // Drops what the name change sent, so the count below covers the hat alone.
  other->playerUpdates.clear();
  manager->UpdateNetworkPlayerHat("cowboy_hat");
  ASSERT_TRUE(Until([&] { return !other->playerUpdates.empty(); }));
  // Extra frames give a duplicate update time to arrive before exactly one is asserted.
  Step(5);
  ASSERT_EQ(other->playerUpdates.size(), 1u);
  EXPECT_EQ(other->playerUpdates[0]["props"], Json({{"hatId", "cowboy_hat"}}));
  EXPECT_EQ(other->rooms->currentRoom()->players.at(1).customProperties["hatId"], "cowboy_hat");
}

TEST_F(MultiplayerManagerTest, APlayerWhoLeavesIsReportedWithTheActorNumber) {
  Online();
  auto other = RoomWithGuest("leaver");
  std::vector<int> left;
  manager->onPlayerLeft.AddListener([&](int actor) { left.push_back(actor); });
  other->rooms->LeaveRoom(true);
  ASSERT_TRUE(Until([&] { return !left.empty(); }));
  EXPECT_EQ(left, std::vector<int>{2});
}

TEST_F(MultiplayerManagerTest, PlayerLoseRunsAtOnceOnTheSenderAndArrivesStampedElsewhere) {
  Online();
  auto other = RoomWithGuest("rival");

  std::vector<std::pair<int, int>> calls;  // (argument, sender)
  view->RegisterRpc("PlayerLose", [&](int loser, int sender) { calls.emplace_back(loser, sender); });
  view->Rpc("PlayerLose", 1);
  // Checked without running a frame: the sender's own handler runs inside the Rpc call, with our
  // actor number 1 as the sender.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 1}}));
  other->rooms->Rpc(view->viewId, "PlayerLose", Json::array({2}));
  other->rooms->Rpc(view->viewId + 1, "PlayerLose", Json::array({2}));  // another view: not this one's
  ASSERT_TRUE(Until([&] { return calls.size() == 2; }));
  // These frames would let the call for the other view, or our own call sent back, reach the
  // handler and add a third entry.
  Step(5);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));  // and our own echo did not run again
}

TEST_F(MultiplayerManagerTest, TwoClientsReadTheSameClock) {
  Online();
  auto other = NewPeer("clock");
  // The wait is in real time, not frames, so both clients can measure round trips to the service;
  // without a measurement there would be no tolerance to compute.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  ASSERT_TRUE(Until([&] { return std::chrono::steady_clock::now() > settle; }));
  const auto mine = Rooms().RoundTrip();
  const auto theirs = other->rooms->RoundTrip();
  ASSERT_TRUE(mine && theirs);
  // Each estimate is off by at most half its best round trip (well under a millisecond
  // on an idle loopback; the benchmark measures that).
  EXPECT_NEAR(manager->ServerTime(), other->rooms->ServerTime(), (*mine + *theirs) / 2 + 1e-4);
}

TEST_F(MultiplayerManagerTest, AnOutageIsShownOnceAndTheConnectionComesBack) {
  Online();
  // Kept so the service can come back on the same port, where the manager is still trying to
  // connect.
  const std::uint16_t at = port;
  StopServer();
  ASSERT_TRUE(Until([&] { return manager->status == ConnectionStatus::Offline; }));
  // Two seconds of outage leave time for repeated failures, so the single warning counted at the
  // end shows they are not reported again.
  const auto failing = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  ASSERT_TRUE(Until([&] { return std::chrono::steady_clock::now() > failing; }));
  StartServer(at);
  ASSERT_TRUE(Until([&] { return manager->status == ConnectionStatus::Connected; }));
  EXPECT_EQ(Warnings(std::string(FailureName(Failure::MultiplayerUnreachable))), 1u);
}

// A table that reads as JSON but not as match rules never replaces the last good one,
// on this start or the next, and no other numbers than the backend's seed stand in.
TEST_F(MultiplayerManagerTest, AMalformedTableKeepsTheLastGoodOneNeverABuiltInOne) {
  // Writes straight to the server's store; the manager sees the new table when it next goes
  // online.
  auto setTable = [&](const std::string& text) {
    server->GetStore().Write([&](server::StoreTransaction& tx) { tx.SetTitleData("multiplayerInfo", text, 0); });
  };
  std::ifstream seedFile(AssetsDir() / "title-data" / "multiplayerInfo.json");
  const MultiplayerInfo seed = MultiplayerInfo::FromJson(Json::parse(seedFile));
  auto points = [](const MultiplayerInfo& info) {
    std::vector<int> all;
    for (const auto& row : info.payouts) all.push_back(row.pointPayout);
    return all;
  };
  // The built-in payouts must match the backend's seed file, so changing one without the other
  // fails here.
  EXPECT_EQ(points(MultiplayerInfo::Default()), points(seed));

  // This table is valid, and its limit of 8 differs from the 10 in the malformed ones. A limit of
  // 10 later would show that part of a rejected table had been taken.
  setTable(R"({"maxPlayersPerRoom": 8, "payouts": [{"positions": {"x": 1, "y": 8}, "pointPayout": 7, "gemPayout": 1}]})");
  Online();
  EXPECT_EQ(manager->info.maxPlayersPerRoom, 8);
  EXPECT_EQ(points(manager->info), std::vector<int>{7});
  // Three ways to be malformed: no payouts, an empty payout list, and a limit given as text beside
  // a row with no fields.
  for (const char* malformed : {R"({"maxPlayersPerRoom": 10})", R"({"maxPlayersPerRoom": 10, "payouts": []})",
                                R"({"maxPlayersPerRoom": "10", "payouts": [{}]})"}) {
    SCOPED_TRACE(malformed);
    setTable(malformed);
    Online();
    EXPECT_EQ(manager->info.maxPlayersPerRoom, 8);
    EXPECT_EQ(points(manager->info), std::vector<int>{7});
  }
}

TEST(MultiplayerInfoTest, GetPayoutTakesTheRowOfThePlacingElseTheLast) {
  MultiplayerInfo info;
  // Each row starts with its first and last placing, both included: 3 falls in 2 to 3 and pays 70.
  // Placing 11 is past every row, so it takes the last one's 10.
  info.payouts = {{{1, 1}, 100, 50}, {{2, 3}, 70, 30}, {{4, 10}, 10, 5}};
  EXPECT_EQ(info.GetPayout(1).pointPayout, 100);
  EXPECT_EQ(info.GetPayout(3).pointPayout, 70);
  EXPECT_EQ(info.GetPayout(11).pointPayout, 10);
}

}  // namespace
}  // namespace SnapOpen::testing

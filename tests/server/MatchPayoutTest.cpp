// A match played over the room service and paid by the backend from the room's record:
// placings the server works out, once per player per match, and claims it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "server/support/TestRoomSocket.h"
#include "server/support/TestServer.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

using Json = nlohmann::json;

class MatchPayoutTest : public ::testing::Test {
 protected:
  struct Human {
    TestPlayer player;
    std::unique_ptr<TestRoomSocket> socket;
  };
  Human Join(const std::string& device) {
    Human human{server.Login(device), nullptr};
    human.socket = std::make_unique<TestRoomSocket>(server.Port(), human.player.ticket);
    return human;
  }
  // A room of two places: no computers, so the match ends with its first loss.
  std::string StartMatch(Human& master, Human& guest, int places = 2) {
    master.socket->Create("MATCH", {{"maxPlayers", places}});
    guest.socket->Request({{"op", "join"}, {"room", "MATCH"}});
    master.socket->Send({{"op", "startMatch"}});
    const std::string matchId = guest.socket->NextOp("roomProps")["props"]["matchId"];
    master.socket->NextOp("roomProps");
    return matchId;
  }
  static void Lose(Human& human, int actor) {
    human.socket->Send({{"op", "rpc"}, {"view", 1}, {"name", "PlayerLose"}, {"args", {actor}}});
    human.socket->NextOp("rpc");
  }
  // The room writes its record off its threads: wait for it to hold `losses` losses.
  void AwaitRecord(const std::string& matchId, int losses) {
    for (int i = 0; i < 200; ++i) {
      const auto row = server.GetStore().Read([&](StoreTransaction& tx) { return tx.FindMatch(matchId); });
      if (row && row->revision >= losses) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "no record of " << matchId << " with " << losses << " losses";
  }
  static TestResponse Claim(Human& human, const Json& args) {
    return human.player.client.Post("/api/v1/functions/ClaimMatchPayout", args);
  }
  static std::int64_t Gems(Human& human) { return human.player.client.Get("/api/v1/inventory").Json()["currencies"].value("GM", 0); }

  TestServer server;
};

TEST_F(MatchPayoutTest, EachPlacingIsPaidOnceFromTheTableAndItsGemsDoubledOnce) {
  auto master = Join("pay-master");
  auto guest = Join("pay-guest");
  const std::string matchId = StartMatch(master, guest);
  // A loss sent for another actor is nobody's: only the loser's own report counts.
  Lose(guest, 1);
  Lose(guest, 2);
  AwaitRecord(matchId, 1);

  const Json first = Claim(master, {{"matchId", matchId}}).Json()["result"];
  EXPECT_EQ(first["placing"], 1);
  EXPECT_EQ(first["points"], 50);
  EXPECT_EQ(first["gems"], 25);
  EXPECT_EQ(first["statistic"]["value"], 50);
  EXPECT_EQ(first["currencies"]["GM"], 25);
  const Json second = Claim(guest, {{"matchId", matchId}}).Json()["result"];
  EXPECT_EQ(second["placing"], 2);
  EXPECT_EQ(second["points"], 35);

  // A repeat, even a queued one sent again later, answers what was paid and pays nothing.
  EXPECT_EQ(Claim(master, {{"matchId", matchId}}).Json()["result"], first);
  const Json doubled = Claim(guest, {{"matchId", matchId}, {"doubleGems", true}}).Json()["result"];
  EXPECT_EQ(doubled["gems"], 30);
  EXPECT_TRUE(doubled["gemsDoubled"]);
  EXPECT_EQ(Claim(guest, {{"matchId", matchId}, {"doubleGems", true}}).Json()["result"], doubled);
  EXPECT_EQ(Gems(guest), 30);
  EXPECT_EQ(Gems(master), 25);
}

TEST_F(MatchPayoutTest, ClaimsTheRecordDoesNotSupportAreRefusedKeptAndPayNothing) {
  auto master = Join("refuse-master");
  auto guest = Join("refuse-guest");
  auto stranger = Join("refuse-stranger");
  const std::string matchId = StartMatch(master, guest);
  AwaitRecord(matchId, 0);
  struct Case {
    Human* who;
    Json args;
    int status;
    std::string code;
  };
  const std::vector<Case> cases = {
      {&guest, {{"matchId", matchId}}, 422, "match_not_over"},  // nobody has lost yet
      {&stranger, {{"matchId", matchId}}, 422, "not_in_match"},
      {&guest, {{"matchId", "0123456789abcdef0123456789abcdef"}}, 404, "match_not_found"},
      {&guest, {{"match", matchId}}, 400, "bad_request"},
  };
  for (const auto& c : cases) {
    const TestResponse response = Claim(*c.who, c.args);
    EXPECT_EQ(response.status, c.status) << c.args;
    EXPECT_EQ(response.Json()["error"]["code"], c.code) << c.args;
  }
  EXPECT_EQ(Gems(guest), 0);
  EXPECT_EQ(Gems(stranger), 0);
  const auto refused = server.GetStore().Read([&](StoreTransaction& tx) { return tx.RefusedClaims(guest.player.playerId, 10); });
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0].code, "bad_request");
  EXPECT_EQ(refused[2].code, "match_not_over");
}

TEST_F(MatchPayoutTest, AHumanWhoLeavesTheMatchIsOutAtTheLeaveAndALaterLossClaimHelpsNobody) {
  auto master = Join("leave-master");
  auto guest = Join("leave-guest");
  auto third = Join("leave-third");
  master.socket->Create("MATCH", {{"maxPlayers", 3}});
  guest.socket->Request({{"op", "join"}, {"room", "MATCH"}});
  third.socket->Request({{"op", "join"}, {"room", "MATCH"}});
  master.socket->Send({{"op", "startMatch"}});
  const std::string matchId = master.socket->NextOp("roomProps")["props"]["matchId"];
  // The third claims to have lost far in the future: its loss counts when it arrives.
  third.socket->Send({{"op", "setPlayer"}, {"props", {{"lostAt", 1e9}}}});
  Lose(third, 3);
  guest.socket->Request({{"op", "leave"}});  // out after the third, whatever it says
  AwaitRecord(matchId, 2);
  EXPECT_EQ(Claim(third, {{"matchId", matchId}}).Json()["result"]["placing"], 3);
  EXPECT_EQ(Claim(guest, {{"matchId", matchId}}).Json()["result"]["placing"], 2);
  EXPECT_EQ(Claim(master, {{"matchId", matchId}}).Json()["result"]["placing"], 1);
}

}  // namespace
}  // namespace SnapOpen::server

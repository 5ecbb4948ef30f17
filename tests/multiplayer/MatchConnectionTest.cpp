// A match over a connection that fails as real ones do: the game's room client reaches
// the in-process server through a relay the test cuts (silently, by closing it, by a
// restart of the server behind it, by another device of the same player), and every end
// of a match leaves the player a way out they can press.
#include <gtest/gtest.h>

#include "app/Failure.h"
#include "multiplayer/CutProxy.h"
#include "multiplayer/MatchFixture.h"
#include "multiplayer/MultiplayerUI.h"
#include "multiplayer/PlacingText.h"
#include "platform/input/Button.h"
#include "platform/input/Click.h"
#include "platform/input/ExpectPressable.h"
#include "platform/input/InputRouter.h"

namespace SnapOpen::testing {
namespace {

using Json = nlohmann::json;
using State = engine::RoomClient::State;

class MatchConnectionTest : public MatchFixture {
 protected:
  void AddServices() override {
    proxy = std::make_unique<CutProxy>(port);
    roomPort = proxy->port();
    roomHeartbeat = std::chrono::seconds(1);  // a silent cut is noticed within a second or two
    MatchFixture::AddServices();
    input = &engine->AddService<engine::InputRouter>(nullptr);
    input->SetScreenSize({1080.f, 1920.f});
  }
  enum class Cut { Silent, Closed };
  // Cuts the game's connection and waits until the game has noticed.
  void CutOff(Cut how) {
    if (how == Cut::Silent) {
      proxy->Silence();
    } else {
      proxy->SetDown(true);
      proxy->CloseAll();
    }
    ASSERT_TRUE(Playing([&] { return Rooms().state() != State::InRoom; }));
  }
  void Press(engine::Button* button) {
    ASSERT_TRUE(button);
    // The panel's way in has run its course.
    Step(240);
    ExpectPressable(*engine, *input, button->node());
    ASSERT_TRUE(TapNode(*engine, *input, button->node(), [this] { Step(); }));
  }
  // The match table is up and both of its ways out can be pressed.
  void ExpectTheMatchTable() {
    MultiplayerUI& ui = *match->ui;
    Step(240);
    EXPECT_TRUE(ui.leaderbordShowing);
    ExpectPressable(*engine, *input, ui.leadboardMenuButton->node());
    ExpectPressable(*engine, *input, ui.leaderboardPlayAgainButton->node());
  }

  void LoseDuring(Cut how);
  void CloseTheResults(bool win);

  std::unique_ptr<CutProxy> proxy;
  engine::InputRouter* input = nullptr;
};

// The player's own loss while the connection is down counts on this screen at once (the
// held actor number is the sender's), and reaches the others once, on the rejoin.
void MatchConnectionTest::LoseDuring(Cut how) {
  Room(1);
  SetUpMatch();
  Race();
  Peer& guest = *others[0];
  const int actor = manager->playerId;
  CutOff(how);
  EXPECT_EQ(Rooms().localPlayer().actorNumber, actor);

  game->playerLock->CheckGoal();  // a tap far from the goal
  EXPECT_FALSE(game->playerLock->isPlaying);
  EXPECT_TRUE(match->playerLost);
  EXPECT_EQ(match->placing, 10);
  EXPECT_EQ(Warnings("sent by actor"), 0u);

  proxy->SetDown(false);
  ASSERT_TRUE(Until([&] { return Rooms().inRoom(); }));
  EXPECT_TRUE(Rooms().rejoined());
  EXPECT_EQ(Rooms().localPlayer().actorNumber, actor);
  ASSERT_TRUE(Until([&] { return !LosesSeenBy(guest).empty(); }));
  Step(30);
  for (auto* peer : peers) peer->Pump(*engine);
  const auto loses = LosesSeenBy(guest);
  ASSERT_EQ(loses.size(), 1u);
  EXPECT_EQ(loses[0].args, Json::array({actor}));
  EXPECT_EQ(loses[0].sender, actor);
  EXPECT_TRUE(guest.rooms->currentRoom()->players.at(actor).customProperties.contains(MultiplayerMatch::kLostAtKey));
}

TEST_F(MatchConnectionTest, ALossDuringASilentCutCountsHereAndIsSentOnceOnTheRejoin) { LoseDuring(Cut::Silent); }
TEST_F(MatchConnectionTest, ALossDuringAClosedSocketCountsHereAndIsSentOnceOnTheRejoin) { LoseDuring(Cut::Closed); }

// A lock still in play stays in play across the cut, and whoever went out meanwhile is
// out here too once the place is taken back.
TEST_F(MatchConnectionTest, AfterACutTheRaceResumesWithWhatHappenedMeanwhile) {
  Room(1);
  SetUpMatch();
  Race();
  Peer& guest = *others[0];
  MultiplayerLock& guestLock = *Slots()[0];
  CutOff(Cut::Closed);
  guest.rooms->SetPlayerProperties({{MultiplayerMatch::kLostAtKey, now}});
  guest.rooms->Rpc(match->viewId, "PlayerLose", Json::array({guest.actor()}));
  Play(20);
  EXPECT_TRUE(guestLock.isPlaying);  // not heard of yet

  proxy->SetDown(false);
  ASSERT_TRUE(Playing([&] { return Rooms().inRoom(); }));
  Play(2);
  EXPECT_FALSE(guestLock.isPlaying);
  EXPECT_EQ(Label(guestLock), EliminationLabel(10));
  EXPECT_TRUE(game->playerLock->isPlaying);
  EXPECT_EQ(match->playersLeft, 9);
  EXPECT_EQ(Warnings("match_connection_lost"), 0u);
}

// A restarted node holds no rooms: the rejoin is refused, the player is told once why,
// and the match table offers the menu and another match.
TEST_F(MatchConnectionTest, ARestartedServerEndsTheMatchWithOneSentenceAndTheMatchTable) {
  Room(1);
  SetUpMatch();
  Race();
  others.clear();
  peers.clear();
  const std::uint16_t at = port;
  StopServer();
  ASSERT_TRUE(Playing([&] { return Rooms().state() != State::InRoom; }));
  StartServer(at);
  ASSERT_TRUE(Playing([&] { return Warnings(std::string(FailureName(Failure::MatchServerRestarted))) > 0; }));
  Play(5);
  EXPECT_EQ(Warnings(std::string(FailureName(Failure::MatchServerRestarted))), 1u);
  EXPECT_TRUE(Rooms().heldRoom().empty());
  ExpectTheMatchTable();
}

// Another device of this player took the place over: this one says so and stays off.
TEST_F(MatchConnectionTest, ReplacedByAnotherDeviceItSaysSoOnceAndDoesNotReconnect) {
  Room(1);
  SetUpMatch();
  Race();
  engine::MainThreadQueue queue;
  engine::RoomClient other(engine::RoomClientSettings::ForBackend("http://127.0.0.1:" + std::to_string(port)), queue);
  const std::string ticket = engine->Service<engine::BackendClient>().sessionTicket();
  other.ticket = [ticket] { return ticket; };
  other.Connect();
  ASSERT_TRUE(Playing([&] {
    queue.Drain();
    return Rooms().state() == State::Disconnected;
  }));
  EXPECT_EQ(Rooms().closeCode(), 4000);
  Play(120);
  EXPECT_EQ(Rooms().state(), State::Disconnected);
  EXPECT_EQ(Warnings(std::string(FailureName(Failure::PlayingElsewhere))), 1u);
  ExpectTheMatchTable();
}

// However the match ends for the player, closing the results leaves MENU and PLAY AGAIN.
void MatchConnectionTest::CloseTheResults(bool win) {
  Room(1);
  SetUpMatch();
  Race();
  if (win) {
    for (MultiplayerLock* computer : Computers()) computer->EndRound(false);
    others[0]->rooms->Rpc(match->viewId, "PlayerLose", Json::array({others[0]->actor()}));
    ASSERT_TRUE(Playing([&] { return match->placing == 1; }));
  } else {
    game->playerLock->CheckGoal();
    ASSERT_EQ(match->placing, 10);
  }
  EXPECT_FALSE(match->ui->leaderbordShowing);
  Press(match->ui->payoutCloseButton);
  ExpectTheMatchTable();
}

TEST_F(MatchConnectionTest, ClosingTheResultsOfALossLeavesTheMatchTable) { CloseTheResults(false); }
TEST_F(MatchConnectionTest, ClosingTheResultsOfAWinLeavesTheMatchTable) { CloseTheResults(true); }

}  // namespace
}  // namespace SnapOpen::testing

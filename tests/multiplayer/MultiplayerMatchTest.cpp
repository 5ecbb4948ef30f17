// The ten-lock match: slots, draws, countdown, eliminations, placings and the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/Autoplay.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/LockUtils.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/MultiplayerUI.h"
#include "platform/render/Canvas.h"
#include "multiplayer/PlacingText.h"
#include "multiplayer/MatchFixture.h"
#include "platform/core/Random.h"
#include "platform/input/Button.h"
#include "platform/render/text/Text.h"
#include "rules/ComputerRace.h"
#include "scenes/GameScene.h"

namespace SnapOpen::testing {
namespace {

using Json = nlohmann::json;

using MultiplayerMatchTest = MatchFixture;

TEST_F(MultiplayerMatchTest, AnotherPlayerTakesSlotZeroAndComputersFillTheRestWithKeysNoActorHas) {
  Room(1);
  Peer& guest = *others[0];
  guest.rooms->SetNickName("AMY");
  guest.rooms->SetPlayerProperties({{"hatId", "cowboy_hat"}});
  // The set-up reads names and hats from our copy of the room, so the guest's changes must have
  // arrived here first. The empty default covers the time before the guest has any hat.
  ASSERT_TRUE(Until([&] {
    const auto& players = Rooms().currentRoom()->players;
    return players.at(guest.actor()).customProperties.value("hatId", "") == "cowboy_hat" &&
           players.at(guest.actor()).nickName == "AMY";
  }));
  SetUpMatch();

  // Nine opponents stand in the two holders, four and five. The player's own lock is the tenth and
  // is in neither.
  EXPECT_EQ(match->lockHolderLeft->childCount(), 4u);
  EXPECT_EQ(match->lockHolderRight->childCount(), 5u);
  const auto slots = Slots();
  ASSERT_EQ(slots.size(), 9u);
  EXPECT_EQ(slots[0]->playerType, PlayerType::Human);
  EXPECT_EQ(slots[0]->nameText->text, "AMY");
  EXPECT_EQ(slots[0]->bgSprite->color, (engine::Color{1.f, 0.f, 1.f, 0.7f}));
  EXPECT_EQ(match->currentPlayers.at(guest.actor()), slots[0]);
  EXPECT_EQ(MasterManager::currentHat, &hats->GetHatItem(player->currentHat));  // not an opponent's
  // A match shares its placing from the results, so the level's share buttons are gone.
  EXPECT_FALSE(game->gameUI->twitterButton->node().activeInHierarchy());
  EXPECT_FALSE(game->gameUI->facebookButton->node().activeInHierarchy());

  std::set<std::string> names;
  std::set<int> actors;
  for (const auto& [actor, p] : Rooms().currentRoom()->players) actors.insert(actor);
  for (int i = 1; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i]->playerType, PlayerType::AI);
    EXPECT_EQ(slots[i]->bgSprite->color, (engine::Color{0.f, 1.f, 1.f, 0.7f}));
    const auto& list = MultiplayerMatch::ComputerNames();
    EXPECT_NE(std::find(list.begin(), list.end(), slots[i]->displayName), list.end());
    names.insert(slots[i]->displayName);
    // Humans are kept under their actor number and computers under a computed key in the same map.
    // If the two could meet, one player's loss would end another's lock.
    const int key = MultiplayerMatch::ComputerKey(i, 10);
    EXPECT_EQ(match->currentPlayers.at(key), slots[i]);
    EXPECT_FALSE(actors.contains(key));
  }
  // Eight different names from eight computers: a name is not drawn twice.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(match->currentPlayers.size(), 9u);
  // The map holds the nine opponents only, while playersLeft counts the player's own lock as well.
  EXPECT_EQ(match->playersLeft, 10);
  EXPECT_EQ(MasterManager::currentMultiplayersActive, 10);
  // Before the race the text is plain; once it runs, the same place is written with the tags of
  // PositionText.
  EXPECT_EQ(match->playersLeftText->text, "10th");

  // All in from below by 2.7 s, then bobbing just above their rest.
  EXPECT_FLOAT_EQ(slots[0]->body().localPosition.y, -2000.f);
  // 180 frames are three seconds, enough for the last lock to have arrived.
  Step(180);
  for (MultiplayerLock* lock : slots) {
    EXPECT_GE(lock->body().localPosition.y, -0.01f);
    EXPECT_LE(lock->body().localPosition.y, 14.01f);
    EXPECT_FLOAT_EQ(lock->node().GetChild(MultiplayerLock::kNamePlateChild).localScale.x, 1.f);
  }
  EXPECT_FLOAT_EQ(game->playerLock->node().GetChild(0).localScale.x, 1.0288f);
}

TEST_F(MultiplayerMatchTest, TheRoomSeedDrawsTheComputersInTheirOrder) {
  Room(2);
  // This is the seed that comes with the start of the match, spelled with a capital S, not the
  // lower-case one the room was made with.
  const auto seed = Rooms().currentRoom()->customProperties.at("randomSeed").get<int>();
  SetUpMatch();
  EXPECT_EQ(match->randomSeed, seed);
  // Copied out before the generator is seeded again below and before the scene that owns the locks
  // is unloaded.
  std::vector<std::pair<std::string, std::string>> drawn;  // (name, hat) by slot
  for (MultiplayerLock* computer : Computers()) drawn.emplace_back(computer->displayName, computer->animator->lastHat->id);
  ASSERT_EQ(drawn.size(), 7u);

  // What any client with two other humans draws from this seed: per computer slot a hat
  // chance (and a random hat), then a name from those left.
  engine::Random::InitState(static_cast<std::uint32_t>(seed));
  std::vector<std::string> names = MultiplayerMatch::ComputerNames();
  std::vector<std::pair<std::string, std::string>> expected;
  // The two guests hold slots 0 and 1, so the computers are slots 2 to 8, seven in all.
  for (int slot = 2; slot < 9; ++slot) {
    // The order of the draws matters. GetRandom uses the generator too, but only when the chance
    // is below 0.35, so one extra or missing draw changes every later name and hat.
    const std::string hat = engine::Random::Range(0.f, 1.f) < 0.35f ? hats->GetRandom().id : hats->GetClassic().id;
    // The upper bound is not included, so the pick is always a valid index into the names that are
    // left.
    const int pick = engine::Random::Range(0, static_cast<int>(names.size()));
    expected.emplace_back(names[static_cast<std::size_t>(pick)], hat);
    // Erasing keeps the remaining names in order. Moving the last one into the gap instead would
    // give other names for the same later picks.
    names.erase(names.begin() + pick);
  }
  EXPECT_EQ(drawn, expected);

  // A second set-up of the same room, as on another device, shows the same opponents.
  UnloadGame();
  SetUpMatch();
  std::vector<std::pair<std::string, std::string>> again;
  for (MultiplayerLock* computer : Computers()) again.emplace_back(computer->displayName, computer->animator->lastHat->id);
  EXPECT_EQ(again, drawn);
}

TEST_F(MultiplayerMatchTest, TheCountdownShowsWholeSecondsThenGoAndTheRaceStartsTheFrameAfterZero) {
  Room(1);
  // The race starts ten seconds after the start moment. With 9.7 s left the text shows the whole
  // seconds, 9.
  SetUpMatch(0.3);  // 9.7 s left
  EXPECT_EQ(match->countdownText->text, "9");
  EXPECT_TRUE(game->isMultiplayerCountdown);
  game->playerLock->CheckGoal();  // a tap in the countdown is ignored
  EXPECT_FALSE(game->playerLock->isPlaying);

  // Less than a whole second is left, so GO stands in place of a 0.
  now = start + 9.6;  // 0.4 s left
  Step();
  EXPECT_EQ(match->countdownText->text, "<size=70%>GO");
  // Just past zero. The frame that finds the time used up still shows GO and starts nothing; the
  // next one starts every lock together.
  now = start + 10.001;
  Step();
  EXPECT_EQ(match->countdownText->text, "<size=70%>GO");
  EXPECT_FALSE(game->playerLock->isPlaying);
  for (MultiplayerLock* lock : Slots()) EXPECT_FALSE(lock->isPlaying);
  Step();
  EXPECT_FALSE(game->isMultiplayerCountdown);
  EXPECT_TRUE(game->playerLock->isPlaying);
  for (MultiplayerLock* lock : Slots()) EXPECT_TRUE(lock->isPlaying);
  Step(30);
  EXPECT_EQ(match->playersLeftText->text, PositionText(10));
}

TEST_F(MultiplayerMatchTest, AClientThatSetsUpAfterTheStartMomentStartsAtOnce) {
  Room(1);
  // Half a second after the countdown would have ended: there is nothing left to count, and the
  // locks are already running when the set-up returns.
  SetUpMatch(10.5);
  EXPECT_TRUE(game->playerLock->isPlaying);
  EXPECT_FALSE(game->isMultiplayerCountdown);
  for (MultiplayerLock* lock : Slots()) EXPECT_TRUE(lock->isPlaying);
}

// The computers in the order their races end, each with its moment on the room clock.
std::vector<std::pair<double, MultiplayerLock*>> RaceOrder(const std::vector<MultiplayerLock*>& slots) {
  std::vector<std::pair<double, MultiplayerLock*>> races;
  for (MultiplayerLock* lock : slots)
    if (lock->playerType == PlayerType::AI) races.emplace_back(lock->outAt, lock);
  std::sort(races.begin(), races.end());
  return races;
}

// Each computer goes out at its race's end on the room clock, whatever else this client
// drew or how fast its frames run.
TEST_F(MultiplayerMatchTest, ComputersGoOutAtTheirRacesEndOnTheRoomClockInRaceOrder) {
  Room(1);
  engine::Random::Range(0, 1000);  // a draw of this client's own changes nothing
  SetUpMatch();
  const auto slots = Slots();
  const double raceStart = static_cast<double>(start) + 10.0;
  for (std::size_t slot = 1; slot < slots.size(); ++slot)
    EXPECT_DOUBLE_EQ(slots[slot]->outAt, raceStart + rules::ComputerOutTime(match->randomSeed, static_cast<int>(slot)));
  const auto races = RaceOrder(slots);
  ASSERT_EQ(races.size(), 8u);
  now = raceStart + 0.05;
  Step(2);
  for (std::size_t i = 0; i < races.size(); ++i) {
    SCOPED_TRACE(i);
    now = races[i].first - 0.001;
    Step();
    EXPECT_TRUE(races[i].second->isPlaying);
    now = races[i].first;
    Step();
    EXPECT_FALSE(races[i].second->isPlaying);
    EXPECT_EQ(Label(*races[i].second), EliminationLabel(10 - static_cast<int>(i)));
    if (i + 1 < races.size()) {
      EXPECT_TRUE(races[i + 1].second->isPlaying);
    }
  }
}

// A screen that comes to the race late (set up or back after a cut) puts out at once the
// computers whose races are over, in their order, and races on with the rest.
TEST_F(MultiplayerMatchTest, ALateScreenPutsOutTheComputersWhoseRacesAreOverInTheirOrder) {
  Room(1);
  SetUpMatch();
  const auto races = RaceOrder(Slots());
  now = races[4].first + 0.01;
  Step(3);  // the count's last frame, the start, the first frame of the race
  for (std::size_t i = 0; i < races.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(races[i].second->isPlaying, i >= 5);
    if (i < 5) {
      EXPECT_EQ(Label(*races[i].second), EliminationLabel(10 - static_cast<int>(i)));
    }
  }
  EXPECT_EQ(match->playersLeft, 5);
}

TEST_F(MultiplayerMatchTest, OpponentsOutAreLabelledByTheLocksInPlayAndThePlayerOutIsPaidThatPlacing) {
  Room(1);
  SetUpMatch();
  Race();
  auto computers = Computers();
  computers[0]->EndRound(false);  // what a computer's miss does
  // A lock's label is the number of locks in play before it went out, itself included: the first
  // of ten gets 10, the next 9, and 8 are left.
  EXPECT_EQ(Label(*computers[0]), EliminationLabel(10));
  EXPECT_NE(Label(*computers[0]).find(">10<"), std::string::npos);
  EXPECT_NE(Label(*computers[0]).find(">th<"), std::string::npos);
  computers[1]->EndRound(false);
  EXPECT_EQ(Label(*computers[1]), EliminationLabel(9));
  EXPECT_EQ(match->playersLeft, 8);
  EXPECT_EQ(match->playersLeftText->text, PositionText(8));

  // The eliminated lock drops away; its placing shows where it was.
  Play(150);
  EXPECT_LT(computers[0]->body().localPosition.y, -1500.f);
  EXPECT_FLOAT_EQ(computers[0]->node().GetChild(MultiplayerLock::kPlacingChild).localScale.x, 1.f);

  // The player goes out with eight locks in play, so the placing is 8 and seven remain. It follows
  // the same count as the opponents' labels.
  game->playerLock->CheckGoal();  // a tap far from the goal
  EXPECT_FALSE(game->playerLock->isPlaying);
  EXPECT_TRUE(match->playerLost);
  EXPECT_EQ(match->placing, 8);
  EXPECT_EQ(match->playersLeft, 7);
  // The report goes through the service, so it has to be awaited. Its argument and its sender are
  // both our actor number, which is what the other clients need to accept it.
  ASSERT_TRUE(Until([&] { return !LosesSeenBy(*others[0]).empty(); }));
  const auto loses = LosesSeenBy(*others[0]);
  EXPECT_EQ(loses[0].args, Json::array({manager->playerId}));
  EXPECT_EQ(loses[0].sender, manager->playerId);

  // The rest play on; the last one in play is labelled first.
  for (std::size_t i = 2; i < computers.size(); ++i) computers[i]->EndRound(false);
  EXPECT_EQ(Label(*computers.back()), EliminationLabel(2));
  EXPECT_FALSE(Slots()[0]->isPlaying);  // the other player's lock, ended as the last one
  EXPECT_EQ(Label(*Slots()[0]), EliminationLabel(1));
  // The locks that go out later must not change the placing the player was already paid for.
  EXPECT_EQ(match->placing, 8);
}

// Each loss while the player races on is marked where the player can see it: "GO" has
// faded out by then, the placing above has not.
TEST_F(MultiplayerMatchTest, EachLossBouncesThePlacingOnScreen) {
  Room(1);
  SetUpMatch();
  Race();
  Play(90);  // "GO" fades out
  EXPECT_FLOAT_EQ(match->countdownText->color.a, 0.f);
  engine::Node& placing = match->playersLeftText->node();
  EXPECT_FLOAT_EQ(placing.localScale.x, 1.f);
  Computers()[0]->EndRound(false);
  Play(9);
  EXPECT_GT(placing.localScale.x, 1.1f);
  EXPECT_GT(match->playersLeftText->color.a, 0.9f);
  EXPECT_EQ(match->playersLeftText->text, PositionText(9));
  Play(60);
  EXPECT_FLOAT_EQ(placing.localScale.x, 1.f);
}

TEST_F(MultiplayerMatchTest, TheFirstOutOfTenIsPlacedTenth) {
  Room(1);
  SetUpMatch();
  Race();
  game->playerLock->CheckGoal();
  // All ten were in play, so the first one out is tenth, and the count drops to 9.
  EXPECT_EQ(match->placing, 10);
  EXPECT_EQ(MasterManager::currentMultiplayersActive, 9);
  ASSERT_TRUE(match->ui);
  EXPECT_EQ(match->ui->position, 10);
  EXPECT_TRUE(match->ui->pointsSubmitted());
  EXPECT_TRUE(match->ui->payoutCanvas->enabled());
  // Another tap must not bring the lock back or end its round a second time.
  game->playerLock->CheckGoal();  // a lock out of the match stays out
  Step();
  EXPECT_FALSE(game->playerLock->isPlaying);
}

TEST_F(MultiplayerMatchTest, TheLastLockInPlayWinsAndIsPaidFirstAfterThreeSeconds) {
  Room(1);
  Peer& guest = *others[0];
  SetUpMatch();
  Race();
  // With all eight computers out, just the player and the guest are in play.
  for (MultiplayerLock* computer : Computers()) computer->EndRound(false);
  EXPECT_TRUE(game->playerLock->isPlaying);
  // The guest reports its own loss, which leaves our lock as the last one and so the winner.
  guest.rooms->Rpc(match->viewId, "PlayerLose", Json::array({guest.actor()}));
  ASSERT_TRUE(Playing([&] { return match->tempDidWin; }));
  EXPECT_FALSE(game->playerLock->isPlaying);
  EXPECT_EQ(Label(*Slots()[0]), EliminationLabel(2));
  EXPECT_EQ(match->playersLeftText->text, PositionText(1));
  EXPECT_NE(match->playersLeftText->text.find(">1<"), std::string::npos);
  EXPECT_NE(match->playersLeftText->text.find(">st<"), std::string::npos);
  // The win is known but not yet paid: the placing stays 0 until the wait is over.
  EXPECT_EQ(match->placing, 0);
  // 170 frames are about 2.8 s and the 15 more make about 3.1 s, so the two checks lie on either
  // side of the three seconds.
  Step(170);
  EXPECT_EQ(match->placing, 0);
  EXPECT_FALSE(match->ui->pointsSubmitted());
  Step(15);
  EXPECT_EQ(match->placing, 1);
  EXPECT_EQ(match->ui->position, 1);
  EXPECT_TRUE(match->ui->pointsSubmitted());
  EXPECT_FALSE(match->playerLost);
  // The win is reported as the player's end, once.
  ASSERT_TRUE(Until([&] { return !LosesSeenBy(guest).empty(); }));
  // Time for a second report to arrive, which the count of one would show.
  Step(10);
  EXPECT_EQ(LosesSeenBy(guest).size(), 1u);
}

TEST_F(MultiplayerMatchTest, OnlyALosersOwnReportCountsAndALeaveAfterItCountsNoMore) {
  Room(2);
  Peer& first = *others[0];
  Peer& second = *others[1];
  // Kept now because it is needed after this player has left the room.
  const int secondActor = second.actor();
  SetUpMatch();
  Race();
  // Forged: one player names another, or us, or a computer.
  first.rooms->Rpc(match->viewId, "PlayerLose", Json::array({second.actor()}));
  first.rooms->Rpc(match->viewId, "PlayerLose", Json::array({manager->playerId}));
  first.rooms->Rpc(match->viewId, "PlayerLose", Json::array({MultiplayerMatch::ComputerKey(2, 10)}));
  // The true report is sent last on the same connection. Once its effect shows, the three before
  // it have been dealt with, so their lack of effect can be checked at once.
  first.rooms->Rpc(match->viewId, "PlayerLose", Json::array({first.actor()}));
  ASSERT_TRUE(Playing([&] { return !match->currentPlayers.at(first.actor())->isPlaying; }));
  // Four reports, but one lock out: 10 becomes 9.
  EXPECT_EQ(match->playersLeft, 9);
  EXPECT_TRUE(match->currentPlayers.at(second.actor())->isPlaying);
  EXPECT_TRUE(game->playerLock->isPlaying);
  EXPECT_TRUE(match->currentPlayers.at(MultiplayerMatch::ComputerKey(2, 10))->isPlaying);

  // This player's lock is already out, so leaving must not take another one off the count.
  first.rooms->LeaveRoom(true);
  ASSERT_TRUE(Playing([&] { return Rooms().currentRoom()->playerCount() == 2; }));
  Step(5);
  EXPECT_EQ(match->playersLeft, 9);

  second.rooms->LeaveRoom(true);  // in play: out like a loser
  ASSERT_TRUE(Playing([&] { return !match->currentPlayers.at(secondActor)->isPlaying; }));
  EXPECT_EQ(match->playersLeft, 8);
  // Nine locks were in play when the second player left, so the label is 9, just as for a loss.
  EXPECT_EQ(Label(match->currentPlayers.at(secondActor)), EliminationLabel(9));
}

TEST_F(MultiplayerMatchTest, APlayerWhoLeavesDuringTheCountdownIsOutWhenTheRaceStarts) {
  Room(1);
  const int guest = others[0]->actor();
  SetUpMatch();
  others[0]->rooms->LeaveRoom(true);
  ASSERT_TRUE(Until([&] { return Rooms().currentRoom()->playerCount() == 1; }));
  // The leave is known, but nothing is counted while the countdown runs; it takes effect when the
  // race starts.
  EXPECT_EQ(match->playersLeft, 10);
  Race();
  EXPECT_FALSE(match->currentPlayers.at(guest)->isPlaying);
  EXPECT_EQ(match->playersLeft, 9);
  // The absent player counts as the first one out, with all ten locks in play.
  EXPECT_EQ(Label(match->currentPlayers.at(guest)), EliminationLabel(10));
}

TEST_F(MultiplayerMatchTest, AMatchWhoseSceneIsGoneIsNotReachedByALeave) {
  Room(1);
  SetUpMatch();
  Race();
  // The manager outlives the game scene. The match has to take its listener off when the scene
  // goes, or a later leave would call into a destroyed match.
  EXPECT_EQ(manager->onPlayerLeft.listenerCount(), 1u);
  UnloadGame();
  EXPECT_EQ(manager->onPlayerLeft.listenerCount(), 0u);
  // This count is static and survives the scene, so it would show a leave that was still handled.
  const int active = MasterManager::currentMultiplayersActive;
  others[0]->rooms->LeaveRoom(true);
  ASSERT_TRUE(Until([&] { return Rooms().currentRoom()->playerCount() == 1; }));
  Step(3);
  EXPECT_EQ(MasterManager::currentMultiplayersActive, active);
}

// Each dial of a match shows its lock's taps, as a single-player lock shows its count;
// and the match, played in Endless, is not the menu's last played mode.
TEST_F(MultiplayerMatchTest, ADialCountsItsTapsAndTheMenuKeepsTheLastSinglePlayerMode) {
  Room(1);
  SetUpMatch();
  auto& autoplay = match->node().AddComponent<Autoplay>();
  autoplay.press = [this](double time) { game->playerLock->CheckGoalAt(time); };
  Race();
  Step(300);
  const Lock& lock = *game->playerLock;
  ASSERT_GT(lock.currentCorrectTaps, 1);
  EXPECT_EQ(lock.faceNumber(), lock.currentCorrectTaps);
  EXPECT_EQ(MasterManager::gameMode, GameMode::Classic);  // the scene's own game before the match
}

// A panel left open over a match (a first launch's calendar) holds neither the race nor
// an autoplayer, which would otherwise wait behind it while its lock misses.
TEST_F(MultiplayerMatchTest, AnAutoplayerRacesOnUnderAPanel) {
  Room(1);
  SetUpMatch();
  auto& autoplay = match->node().AddComponent<Autoplay>();
  autoplay.press = [this](double time) { game->playerLock->CheckGoalAt(time); };
  auto& panel = match->node().AddComponent<Autoplay>();  // any component can hold
  engine->modalPanels().Hold(panel);
  Race();
  const int before = game->playerLock->currentCorrectTaps;
  Step(600);
  EXPECT_TRUE(game->playerLock->isPlaying);
  EXPECT_GT(game->playerLock->currentCorrectTaps, before + 2);
  engine->modalPanels().Release(panel);
}

TEST_F(MultiplayerMatchTest, AnAutoplayerPressesNothingWhileItsMatchCountsDown) {
  Room(1);
  SetUpMatch();
  int presses = 0;
  auto& autoplay = match->node().AddComponent<Autoplay>();
  autoplay.press = [&](double) { ++presses; };
  Step(120);
  EXPECT_TRUE(game->isMultiplayerCountdown);
  EXPECT_EQ(presses, 0);
  Race();
  EXPECT_TRUE(game->playerLock->isPlaying);
}

}  // namespace
}  // namespace SnapOpen::testing

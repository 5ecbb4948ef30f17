// The results screen of a match in the game scene against the real backend: what the
// payout panel shows and pays, the double video, the buttons as a player meets them,
// and the match table.
#include <gtest/gtest.h>

#include "app/MenuInfoBubble.h"
#include "lock/Lock.h"
#include "lock/GameManager.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/MultiplayerUI.h"
#include "platform/ads/FakeRewardedVideo.h"
#include "platform/backend/AnalyticsUploader.h"
#include "platform/input/Button.h"
#include "platform/input/ExpectPressable.h"
#include "platform/render/Canvas.h"
#include "player/OwedMatchClaims.h"
#include "player/PressFixture.h"
#include "scenes/GameScene.h"
#include "scenes/LockBuilder.h"
#include "services/AdManager.h"
#include "api/Clock.h"
#include "store/Store.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::testing {
namespace {

using engine::Button;

class MultiplayerUITest : public PressFixture {
 protected:
  FakeRewardedVideo videos;
  MultiplayerUI* results = nullptr;

  void AddServices() override {
    PressFixture::AddServices();
    engine->AddService<engine::AnalyticsUploader>();
  }
  void BuildScene(engine::Scene& scene) override {
    auto& rooms = scene.CreateNode("Multiplayer Manager").AddComponent<MultiplayerManager>();
    rooms.info.payouts = {{{1, 1}, 50, 20}, {{2, 10}, 10, 5}};
    scene.CreateNode("Ad Manager").AddComponent<AdManager>().rewardedVideo = &videos;
  }
  // Connected, with the game scene over the menu as a match leaves it.
  void OpenGame() {
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    // The login's title data brought the backend's payouts; the test's table stands.
    MultiplayerManager::instance->info.payouts = {{{1, 1}, 50, 20}, {{2, 10}, 10, 5}, {{0, 0}, 0, 0}};
    GameSceneSettings settings;
    settings.hats = hats;
    settings.theme = std::make_shared<const Theme>(Theme::Load(AssetsDir()));
    engine->scenes().Register(kGameSceneIndex, "Game", [settings](engine::Scene& s) { BuildGameScene(s, settings); });
    engine->scenes().LoadSceneAsync(kGameSceneIndex, engine::LoadSceneMode::Additive);
    Step(2);
    results = engine->scenes().FindNode("Multiplayer UI")->GetComponent<MultiplayerUI>();
    ASSERT_NE(results, nullptr);
  }
  // The analytics events the backend has received from this player.
  std::vector<server::EventRecord> Events() {
    std::vector<server::EventRecord> events;
    server->GetStore().Read([&](server::StoreTransaction& tx) {
      events = tx.PlayerEvents(BackendMethods::backendPlayerId.value_or(""), 20);
    });
    return events;
  }
  // The one round-end event, once it has arrived.
  nlohmann::json RoundEnd() {
    EXPECT_TRUE(StepUntil([&] { return !Events().empty(); }));
    const auto events = Events();
    if (events.size() != 1 || events[0].name != "multiplayer_round_end") {
      ADD_FAILURE() << events.size() << " events, the first " << (events.empty() ? "" : events[0].name);
      return {};
    }
    return nlohmann::json::parse(events[0].params);
  }
  float ScaleOf(const Button* b) const { return b->node().localScale.x; }
  int ServerGems() { return Inventory().currencies[std::string(BackendMethods::kGems)]; }
  int ServerPoints() {
    std::optional<int> points;
    BackendMethods::GetPlayerStatistics([&](const std::vector<engine::StatisticValue>& s) {
      points = s.empty() ? 0 : s.front().value;
    });
    EXPECT_TRUE(StepUntil([&] { return points.has_value(); }));
    return points.value_or(-1);
  }
  void ExpectPressable(const Button* b) { testing::ExpectPressable(*engine, *input, b->node()); }

  static constexpr const char* kMatchId = "5f0c00000000000000000000000000e1";
  // The room's record of a match: this player out first of two, so second.
  std::string RecordMatch() {
    server->GetStore().Write([&](server::StoreTransaction& tx) {
      const nlohmann::json members = {{{"actor", 1}, {"playerId", *BackendMethods::backendPlayerId}, {"out", 12.5}},
                                      {{"actor", 2}, {"playerId", "ANOTHER"}, {"out", nullptr}}};
      tx.SaveMatch({kMatchId, "ROOM", 7, 2, server::SystemMilliseconds() - 60'000, members.dump(), 1});
    });
    return kMatchId;
  }
};

TEST_F(MultiplayerUITest, AWinShowsItsRowCountsTheGemsUpAndPaysThemOnce) {
  OpenGame();
  GameManager::instance->playerLock->currentCorrectTaps = 37;
  results->InitPayout(1);
  EXPECT_EQ(results->placementText->text,
            "<size=100%><cspace=-0.05>1</cspace></size><voffset=0.4em><size=40%><cspace=-0.02>st</cspace></voffset>");
  EXPECT_EQ(results->placementShadowText->text, results->placementText->text);
  EXPECT_EQ(results->leaderboardRewardText->text, "50 LEADERBOARD POINTS");

  // 1 s pause and 0.4 s slide, then the count: halfway through it shows half and
  // nothing is paid before it ends.
  Run(1.9f);
  const int halfway = std::stoi(results->payoutText->text);
  EXPECT_GT(halfway, 5);
  EXPECT_LT(halfway, 15);
  EXPECT_EQ(player->displayGems, 0);
  Run(0.6f);
  EXPECT_EQ(results->payoutText->text, "20");
  EXPECT_EQ(player->displayGems, 20);
  EXPECT_EQ(gemText->text, "20");
  Run(3.f);
  for (const Button* b : {results->doubleButton, results->shareButton, results->payoutCloseButton,
                          results->payoutMenuButton})
    ExpectPressable(b);
  EXPECT_EQ(ServerGems(), 20);
  EXPECT_EQ(ServerPoints(), 50);
  // Sent once the statistics read after the update have come back.
  EXPECT_EQ(RoundEnd(),
            (nlohmann::json{{"position", 1}, {"global_leaderboard_position", 50}, {"reward_lock", 1}, {"goals", 37}}));

  // The double video: counted from 20 to 40, and 20 more paid when the count ends.
  ASSERT_TRUE(ClickNode(results->doubleButton->node()));
  ASSERT_TRUE(videos.showing);
  EXPECT_EQ(videos.placement, "Double_Multi");
  videos.Finish(true);
  Run(0.5f);
  EXPECT_EQ(player->displayGems, 20);
  Run(0.6f);
  EXPECT_EQ(results->payoutText->text, "40");
  EXPECT_EQ(player->displayGems, 40);
  EXPECT_EQ(ServerGems(), 40);

  // Closed and shown again: nothing more is paid or submitted.
  ASSERT_TRUE(ClickNode(results->payoutCloseButton->node()));
  Run(1.f);
  EXPECT_FALSE(results->payoutCanvas->enabled());
  results->InitPayout(1);
  Run(6.f);
  EXPECT_TRUE(results->payoutCanvas->enabled());
  EXPECT_EQ(player->displayGems, 40);
  EXPECT_EQ(ServerGems(), 40);
  EXPECT_EQ(ServerPoints(), 50);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(MultiplayerUITest, ARecordedMatchPaysWhatTheServerDecidesOnceAndThePanelShowsIt) {
  OpenGame();
  MultiplayerManager::instance->matchId = RecordMatch();
  results->InitPayout(1);  // the screen thought it won; the record says second
  ASSERT_TRUE(StepUntil([] { return !OwedMatchClaims::Next(); }));
  Run(3.f);
  // What the server paid from its own table: second, 35 points, 15 gems.
  EXPECT_EQ(results->leaderboardRewardText->text, "35 LEADERBOARD POINTS");
  EXPECT_EQ(results->position, 2);
  EXPECT_EQ(results->payoutText->text, "15");
  EXPECT_EQ(player->displayGems, 15);
  EXPECT_EQ(ServerGems(), 15);
  EXPECT_EQ(ServerPoints(), 35);

  ASSERT_TRUE(ClickNode(results->doubleButton->node()));
  videos.Finish(true);
  ASSERT_TRUE(StepUntil([&] { return ServerGems() == 30; }));
  Run(1.5f);
  EXPECT_EQ(results->payoutText->text, "30");
  EXPECT_EQ(player->displayGems, 30);
  // The same claim sent again, as a lost answer would have it, pays nothing more.
  player->ClaimMatch({kMatchId, true}, {});
  ASSERT_TRUE(StepUntil([] { return !OwedMatchClaims::Next(); }));
  EXPECT_EQ(ServerGems(), 30);
  EXPECT_EQ(ServerPoints(), 35);
}

// The server is down when the payout is claimed; it comes back, and the game gets back
// online at its next start or, without a restart, at a reconnect in the session.
TEST_F(MultiplayerUITest, AClaimTheServerCouldNotHearIsKeptAndPaidOnceWhenTheGameIsBackOnline) {
  for (const bool inSession : {false, true}) {
    SCOPED_TRACE(inSession ? "in session" : "next start");
    dataDir = dir / (inSession ? "in-session" : "next-start");
    OpenGame();
    MultiplayerManager::instance->matchId = RecordMatch();
    const std::uint16_t address = port;
    StopServer();
    results->InitPayout(2);
    Run(3.f);
    EXPECT_EQ(player->displayGems, 0);  // the client pays nothing itself
    ASSERT_TRUE(OwedMatchClaims::Next());
    EXPECT_EQ(OwedMatchClaims::Next()->matchId, kMatchId);

    StartServer(address);
    for (int start = 0; start < 2; ++start) {
      if (inSession && start == 0) {
        player->ConnectionLost();
        player->TryConnect();
        ASSERT_TRUE(StepUntil([&] { return player->status == ConnectionStatus::Connected; }));
      } else {
        ASSERT_EQ(Start(), ConnectionStatus::Connected);
      }
      ASSERT_TRUE(StepUntil([] { return !OwedMatchClaims::Next(); }));
      EXPECT_EQ(ServerGems(), 15);
      EXPECT_EQ(ServerPoints(), 35);
    }
  }
}

TEST_F(MultiplayerUITest, ACappedDoubleIsNeverShownAndTheOtherButtonsFollowTheCount) {
  struct Case {
    bool capped;
    bool shownRightAfterTheCount;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capped);
    dataDir = dir / (c.capped ? "capped" : "open");
    OpenGame();
    videos.capped = c.capped;
    results->InitPayout(4);
    // Count-up ends at 2.4 s; share and close grow for 0.3 s after it, or after the
    // double button and its 2 s pause.
    Run(2.8f);
    EXPECT_EQ(ScaleOf(results->shareButton) == 1.f, c.shownRightAfterTheCount);
    EXPECT_EQ(ScaleOf(results->payoutCloseButton) == 1.f, c.shownRightAfterTheCount);
    Run(3.f);
    EXPECT_EQ(ScaleOf(results->doubleButton), c.capped ? 0.f : 1.f);
    for (const Button* b : {results->shareButton, results->payoutCloseButton, results->payoutMenuButton})
      ExpectPressable(b);
    if (c.capped) {
      // Where it would be, a press reaches the card, not the button.
      const auto point = input->ScreenPointOf(*engine, results->doubleButton->node());
      EXPECT_FALSE(point && input->Raycast(*engine, *point) &&
                   input->Raycast(*engine, *point)->node().IsChildOf(results->doubleButton->node()));
    }
    EXPECT_EQ(player->displayGems, 5);
  }
}

TEST_F(MultiplayerUITest, LeavingDuringTheCountStillPaysEveryGemOnce) {
  OpenGame();
  results->InitPayout(2);
  Run(1.8f);
  EXPECT_EQ(player->displayGems, 0);
  engine->scenes().UnloadSceneAsync(kGameSceneIndex);
  Step(3);
  EXPECT_EQ(player->displayGems, 5);
  EXPECT_EQ(ServerGems(), 5);
  EXPECT_EQ(ServerPoints(), 10);
}

TEST_F(MultiplayerUITest, APlacingOfNoPointsIsANormalResult) {
  OpenGame();
  MultiplayerManager::instance->info.payouts = {{{1, 10}, 0, 0}};
  results->InitPayout(7);
  Run(6.f);
  EXPECT_EQ(results->leaderboardRewardText->text, "0 LEADERBOARD POINTS");
  EXPECT_EQ(ServerPoints(), 0);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(RoundEnd()["global_leaderboard_position"], 0);
}

TEST_F(MultiplayerUITest, TheMatchTableListsEveryLockAndThePlayersResult) {
  OpenGame();
  player->playerName = "ZED";
  engine::Node& extra = engine->scenes().FindNode("World")->CreateChild("Opponents");
  Lock& ann = BuildLock(extra, {.name = "Ann", .pressable = false});
  Lock& bo = BuildLock(extra, {.name = "Bo", .pressable = false});
  Lock& own = *GameManager::instance->playerLock;
  ann.currentCorrectTaps = 12;
  own.currentCorrectTaps = 9;
  bo.currentCorrectTaps = 4;
  const std::string annName = "ANN", boName = "BO";
  const Lock* locks[] = {&ann, &own, &bo};
  results->InitPayout(2);
  results->InitLeaderboard(locks, [&](const Lock& lock) -> const std::string* {
    return &lock == &ann ? &annName : &lock == &bo ? &boName : nullptr;
  });
  ASSERT_EQ(results->infos.size(), 10u);
  struct Row {
    std::string title, level;
    engine::Color color;
  } rows[] = {{"1 ANN", "12", {1.f, 1.f, 1.f, 1.f}}, {"2 ZED", "9", MultiplayerUI::kPlayerRowColor},
              {"3 BO", "4", {1.f, 1.f, 1.f, 1.f}}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results->infos[i]->titleText->text, rows[i].title);
    EXPECT_EQ(results->infos[i]->levelText->text, rows[i].level);
    EXPECT_EQ(results->infos[i]->titleText->color, rows[i].color);
  }
  EXPECT_EQ(results->leaderboardTopText->text, "You placed 2nd!");
  EXPECT_EQ(results->playerLeaderboard->titleText->text, "2 ZED");
  EXPECT_EQ(results->playerLeaderboard->levelText->text, "9");
  Run(6.f);
  for (const Button* b : {results->leadboardMenuButton, results->leaderboardPlayAgainButton}) ExpectPressable(b);
  // Opened again while the table is up, the payout keeps its menu button folded away.
  results->ShowPayout(false);
  Run(1.f);
  results->ShowPayout(true);
  Run(6.f);
  EXPECT_EQ(ScaleOf(results->shareButton), 1.f);
  EXPECT_EQ(ScaleOf(results->payoutMenuButton), 0.f);
}

}  // namespace
}  // namespace SnapOpen::testing

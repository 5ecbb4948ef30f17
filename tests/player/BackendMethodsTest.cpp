// The game's requests against the real backend in-process: the two chains, the
// battle-pass id parsing, purchases and where failures go.
#include <gtest/gtest.h>

#include "player/PlayerFixture.h"

namespace SnapOpen::testing {
namespace {

using engine::BackendError;

// Runs the static BackendMethods calls against a real server in the same process. SetUp() launches
// the game and logs in, so each test begins with a known player. Answers arrive through callbacks
// while the engine steps, so a test makes a request, waits with StepUntil() for its callback or
// for a new entry in Errors(), and then checks what came back. Several tests also count Errors()
// before a request, to tell a failure shown to the player from one given to its handler alone.
class BackendMethodsTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Launch();
    std::optional<engine::LoginResult> login;
    BackendMethods::LoginToBackend([&](const engine::LoginResult& l) { login = l; },
                                   [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
    // The callback writes to a local, so SetUp() has to wait for it before returning. A fatal
    // failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(StepUntil([&] { return login.has_value(); }));
    playerId = login->playerId;
  }
  std::string playerId;
};

TEST_F(BackendMethodsTest, TheLoginSetsThePlayerIdBeforeItsHandlerAndAFailureKeepsIt) {
  EXPECT_EQ(BackendMethods::backendPlayerId, playerId);
  std::optional<std::string> seen;
  // The id is read inside the handler, because what matters is its value at that moment and not
  // after the wait.
  BackendMethods::LoginToBackend([&](const engine::LoginResult&) { seen = BackendMethods::backendPlayerId; }, {});
  ASSERT_TRUE(StepUntil([&] { return seen.has_value(); }));
  EXPECT_EQ(seen, playerId) << "the same device logs in to the same account";

  StopServer();
  std::optional<BackendError> failed;
  const auto errorsBefore = Errors().size();
  BackendMethods::LoginToBackend([](const engine::LoginResult&) { ADD_FAILURE(); },
                                 [&](const BackendError& e) { failed = e; });
  ASSERT_TRUE(StepUntil([&] { return failed.has_value(); }));
  // A stopped server refuses the connection; Offline is the kind for a game launched without a
  // backend, as a later test shows.
  EXPECT_EQ(failed->kind(), BackendError::Kind::Refused);
  EXPECT_EQ(BackendMethods::backendPlayerId, playerId);
  EXPECT_EQ(Errors().size(), errorsBefore) << "a failed login goes to its own handler only";
}

TEST_F(BackendMethodsTest, UnlockGemHatSendsOnlyTierIdsAndReportsTheRest) {
  // Grants 200 GM, enough for the one purchase at 150 further down.
  Function("UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", 200}});
  int calls = 0;
  std::vector<std::string> refused;
  // Each id breaks the form in its own way: no number, something after the number, no hat part, a
  // number in words, nothing before the hat part. golden_crown_hat_2 ends like a tier id and is
  // refused all the same, so the ending alone does not decide.
  for (const char* notATier :
       {"classic_hat", "crown_hat_3_x", "crown_cap_3", "crown", "crown_hat_three", "golden_crown_hat_2", "_hat_2"}) {
    const auto errorsBefore = Errors().size();
    BackendMethods::UnlockGemHat(
        notATier, 250, [&](const engine::FunctionResult&) { ++calls; },
        [&](const BackendError& e) { refused.push_back(e.code()); });
    // Waits for the shown error, which must also name the id. The failure handler gets the same
    // refusal, so it reaches both places.
    ASSERT_TRUE(StepUntil([&] { return Errors().size() > errorsBefore; })) << notATier;
    EXPECT_NE(Errors().back().find(notATier), std::string::npos) << Errors().back();
  }
  // Seven ids give exactly seven codes, so the handler runs once for each.
  EXPECT_EQ(refused, std::vector<std::string>(7, "not_a_tier"));

  // Requests are answered in order, so once this one is back any earlier one would be too.
  std::optional<engine::FunctionResult> bought;
  BackendMethods::UnlockGemHat("astronaut_hat_3", 150, [&](const engine::FunctionResult& r) { bought = r; });
  ASSERT_TRUE(StepUntil([&] { return bought.has_value(); }));
  EXPECT_EQ(calls, 0);
  // The id is split at its last part: astronaut_hat_3 becomes the item astronaut_hat with hatLevel
  // "3", kept as text.
  EXPECT_EQ(bought->result["items"][0]["itemId"], "astronaut_hat");
  EXPECT_EQ(bought->result["items"][0]["customData"]["hatLevel"], "3");
  // 200 less 150; the refused ids cost nothing.
  EXPECT_EQ(Inventory().currencies.at("GM"), 50);

  // A tier of every hat of the catalogue reaches the backend, which judges it by its pass
  // (this price is none of its tiers').
  refused.clear();
  for (const HatItem& hat : hats->hatList())
    BackendMethods::UnlockGemHat(hat.id + "_2", 1, {}, [&](const BackendError& e) { refused.push_back(e.code()); });
  // The list was emptied first, so its size counts one refusal per hat of the catalogue.
  ASSERT_TRUE(StepUntil([&] { return refused.size() == hats->size(); }));
  // Both codes come from the backend's judgement. A not_a_tier here would mean the id was stopped
  // before it got that far.
  for (const std::string& code : refused) EXPECT_TRUE(code == "not_in_battle_pass" || code == "price_mismatch") << code;
}

TEST_F(BackendMethodsTest, TheLeaderboardSubmissionReadsTheStatisticOnlyAfterTheUpdate) {
  std::vector<std::vector<engine::StatisticValue>> answers;
  // Appends each answer, so the length of the list tells how many submissions reached their final
  // callback.
  auto record = [&](const std::vector<engine::StatisticValue>& stats) { answers.push_back(stats); };
  BackendMethods::SubmitMultiplayerLeaderboard(40, record);
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 1; }));
  ASSERT_EQ(answers[0].size(), 1u);
  EXPECT_EQ(answers[0][0].name, "MultiplayerPoints");
  // The new points are already in the value, so the read came after the update.
  EXPECT_EQ(answers[0][0].value, 40);

  // A placing that pays nothing still answers the total.
  BackendMethods::SubmitMultiplayerLeaderboard(0, record);
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
  ASSERT_EQ(answers[1].size(), 1u);
  // 40 plus 0: the answer is the running total, not the amount submitted.
  EXPECT_EQ(answers[1][0].value, 40);

  const auto errorsBefore = Errors().size();
  BackendMethods::SubmitMultiplayerLeaderboard(-1, record);
  ASSERT_TRUE(StepUntil([&] { return Errors().size() > errorsBefore; }));
  // The message names the update, the first link of the chain, as the one that failed.
  EXPECT_NE(Errors().back().find("POST /api/v1/functions/UpdateStatistic failed"), std::string::npos);
  // Used only as a round trip. Requests are answered in order, so a statistic read sent after the
  // failed update would have added a third answer by now.
  Inventory();
  EXPECT_EQ(answers.size(), 2u);

  for (bool aroundPlayer : {false, true}) {
    std::optional<std::vector<engine::LeaderboardEntry>> board;
    auto keep = [&](const std::vector<engine::LeaderboardEntry>& rows) { board = rows; };
    if (aroundPlayer)
      BackendMethods::GetLeaderboardAroundPlayer(keep);
    else
      BackendMethods::GetLeaderboard(keep);
    ASSERT_TRUE(StepUntil([&] { return board.has_value(); }));
    // The only player with a score is the one logged in, so both kinds of board hold the same
    // single row.
    ASSERT_EQ(board->size(), 1u);
    EXPECT_EQ(board->at(0).playerId, playerId);
    EXPECT_EQ(board->at(0).value, 40);
  }
}

TEST_F(BackendMethodsTest, ThePurchaseShowsTheServersFullErrorAndGrantsTheHatSecond) {
  const auto errorsBefore = Errors().size();
  bool called = false;
  // Nothing has been granted yet, so the balance is below the price and the success callback must
  // stay silent.
  BackendMethods::PurchaseItem(BackendMethods::kRandomHatPrice, [&](const engine::PurchaseResult&) { called = true; });
  ASSERT_TRUE(StepUntil([&] { return Errors().size() > errorsBefore; }));
  EXPECT_FALSE(called);
  const std::string shown = Errors().back();
  // rfind() with position 0 matches only at the start, so this checks the beginning of the
  // message.
  EXPECT_EQ(shown.rfind("POST /api/v1/purchase failed: ", 0), 0u) << shown;
  EXPECT_NE(shown.find("[insufficient_funds, HTTP 422]"), std::string::npos) << shown;

  // Exactly the price: the balance ends at 0 after one purchase.
  Function("UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 500}});
  std::optional<engine::PurchaseResult> bought;
  BackendMethods::PurchaseItem(BackendMethods::kRandomHatPrice, [&](const engine::PurchaseResult& r) { bought = r; });
  ASSERT_TRUE(StepUntil([&] { return bought.has_value(); }));
  // Checked before the hat is read at index 1, its fixed place in the answer.
  ASSERT_EQ(bought->items.size(), 2u);
  EXPECT_EQ(bought->items[1].itemClass, BackendMethods::kHatClass);
  EXPECT_EQ(Inventory().currencies.at("SR"), 0);
}

TEST_F(BackendMethodsTest, WithoutABackendEveryRequestFailsOnALaterFrame) {
  Launch(false);
  std::optional<BackendError> loginError;
  BackendMethods::LoginToBackend([](const engine::LoginResult&) { ADD_FAILURE(); },
                                 [&](const BackendError& e) { loginError = e; });
  std::optional<BackendError> titleError;
  BackendMethods::GetTitleData([](const engine::TitleData&) { ADD_FAILURE(); },
                               [&](const BackendError& e) { titleError = e; });
  // No failure may arrive inside the call itself, so a caller can finish its own work before its
  // handler runs.
  EXPECT_FALSE(loginError);
  EXPECT_FALSE(titleError);
  // Counted after both requests and before the frame that delivers their failures, so the one new
  // entry belongs to that frame.
  const auto errorsBefore = Errors().size();
  Step();
  ASSERT_TRUE(loginError);
  EXPECT_EQ(loginError->kind(), BackendError::Kind::Offline);
  ASSERT_TRUE(titleError);
  EXPECT_EQ(Errors().size(), errorsBefore + 1) << "only the title-data failure is shown";
  EXPECT_EQ(Errors().back(), titleError->Report());
}

}  // namespace
// What the player reads follows what failed for them and why, never the request.
TEST(BackendFailureTest, TheWordsFollowWhatFailedAndWhy) {
  using Kind = engine::BackendError::Kind;
  // A load that gets no whole answer becomes ServerUnreachable, while a name or a purchase keeps
  // its own failure. For those two the status decides: 400 and 422 turn into a refusal, 503 does
  // not.
  const struct {
    const char* what;
    Failure doing;
    Kind kind;
    int status;
    Failure told;
  } cases[] = {
      {"a load that finds nobody", Failure::ServerTrouble, Kind::Refused, 0, Failure::ServerUnreachable},
      {"a load that times out", Failure::ServerTrouble, Kind::TimedOut, 0, Failure::ServerUnreachable},
      {"a load cut off", Failure::ServerTrouble, Kind::TornAnswer, 0, Failure::ServerUnreachable},
      {"a load answered wrongly", Failure::ServerTrouble, Kind::MalformedAnswer, 0, Failure::ServerTrouble},
      {"a name sent to nobody", Failure::NameNotSaved, Kind::Refused, 0, Failure::NameNotSaved},
      {"a name the backend refuses", Failure::NameNotSaved, Kind::Server, 400, Failure::NameRefused},
      {"a name the backend fails on", Failure::NameNotSaved, Kind::Server, 503, Failure::NameNotSaved},
      {"a purchase refused", Failure::HatNotBought, Kind::Server, 422, Failure::HatRefused},
      {"a purchase the backend fails on", Failure::HatNotBought, Kind::Server, 503, Failure::HatNotBought},
      {"a purchase with no backend", Failure::HatNotBought, Kind::Offline, 0, Failure::HatNotBought},
  };
  for (const auto& c : cases) {
    // Request, code and message are the same in every case, even for purchases, so the result can
    // depend only on what was being done, the kind and the status.
    const engine::BackendError error(c.kind, "PUT /api/v1/profile/display-name", "code", "message", c.status);
    EXPECT_EQ(BackendMethods::FailureOf(c.doing, error), c.told) << c.what;
  }
}

}  // namespace SnapOpen::testing

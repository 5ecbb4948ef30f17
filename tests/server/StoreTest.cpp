// The store's contract, run on SQLite and on PostgreSQL (when a test cluster runs).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/support/TestDatabase.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

// The two pointers let SetUp build the database first and TearDown take the store away before it.
// GetParam() is the engine name from the suite instantiation at the end, so every TEST_P body here
// runs once for each engine.
class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The order matters: the store opens the URL that the database provides. Migrate(1000) passes a
  // made-up time, which MigrationsRunOnceAndReportTheirState reads back as appliedAt.
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    // GTEST_SKIP returns from SetUp, so store_ stays null. GoogleTest then leaves out the test
    // body but still calls TearDown, which is why that checks the pointer.
    if (!database_->Available()) GTEST_SKIP() << "SNAPOPEN_TEST_PG_URL is not set";
    store_ = Store::Open(database_->Url(), 4);
    store_->Migrate(1000);
  }
  // The store is closed and destroyed first, because destroying the TestDatabase deletes the
  // folder or drops the schema beneath it.
  void TearDown() override {
    if (store_) store_->Close();
    store_.reset();
    database_.reset();
  }

  // The device id is derived from the player id ("P1" gets "device-P1"), and tests rely on that
  // form. ASSERT_TRUE leaves just the lambda when it fails: the test is marked as failed but goes
  // on after the call.
  void AddPlayer(const std::string& id) {
    store_->Write([&](StoreTransaction& tx) { ASSERT_TRUE(tx.CreatePlayer({id, "device-" + id, std::nullopt, 1})); });
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, MigrationsRunOnceAndReportTheirState) {
  // SetUp has already migrated, so a second run applies nothing and returns 0. The time 2000 must
  // not replace the 1000 that was recorded first.
  EXPECT_EQ(store_->Migrate(2000), 0);
  const auto state = store_->Migration();
  EXPECT_TRUE(state.IsCurrent());
  EXPECT_EQ(state.current, Migrations::Latest());
  // An ASSERT rather than an EXPECT, since the next check indexes the first element.
  ASSERT_EQ(store_->AppliedMigrations().size(), static_cast<std::size_t>(Migrations::Latest()));
  EXPECT_EQ(store_->AppliedMigrations()[0].appliedAt, 1000);
  EXPECT_TRUE(store_->Ping());
}

// Times are milliseconds and days are counted from zero: 3 * kDay + 5 falls on day 3, and 4 * kDay
// is the first instant of day 4.
TEST_P(StoreTest, EventsCountByNameAndDayAndListInOrder) {
  AddPlayer("p");
  AddPlayer("q");
  constexpr std::int64_t kDay = 86'400'000;
  store_->Write([&](StoreTransaction& tx) {
    tx.AddEvent("p", "level_complete", R"({"level_index":1})", "t1", 3 * kDay + 5);
    tx.AddEvent("q", "level_complete", "{}", std::nullopt, 3 * kDay + 9);
    tx.AddEvent("p", "level_failed", "{}", std::nullopt, 4 * kDay);
    tx.AddEvent("p", "level_complete", "{}", std::nullopt, 4 * kDay + 1);
  });
  // The bound 3 * kDay + 6 drops p's event at +5 and keeps q's at +9. That leaves one
  // level_complete on day 3, and one level_complete and one level_failed on day 4: three rows,
  // counted across players.
  const auto counts = store_->Read([](StoreTransaction& tx) { return tx.CountEventsByDay(3 * kDay + 6); });
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0].name, "level_complete");
  EXPECT_EQ(counts[0].day, 3);
  EXPECT_EQ(counts[0].count, 1);  // the one before `since` is left out
  EXPECT_EQ(counts[1].day, 4);
  EXPECT_EQ(counts[1].name, "level_complete");
  EXPECT_EQ(counts[2].name, "level_failed");
  // p has three events and the limit is 2, so the two oldest come back and the one at 4 * kDay + 1
  // is cut off. q's event must not appear among them.
  const auto events = store_->Read([](StoreTransaction& tx) { return tx.PlayerEvents("p", 2); });
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].params, R"({"level_index":1})");
  EXPECT_EQ(events[0].clientTime, "t1");
  EXPECT_FALSE(events[1].clientTime);
  EXPECT_EQ(events[1].name, "level_failed");
}

TEST_P(StoreTest, PlayersAreUniqueByIdAndDevice) {
  AddPlayer("P1");
  // Each refused call clashes on one key alone: P2 is a new id with a used device, then P1 is a
  // used id with a new device. The refusal is a false result and not an exception, so the same
  // transaction can still set the name and commit.
  store_->Write([&](StoreTransaction& tx) {
    EXPECT_FALSE(tx.CreatePlayer({"P2", "device-P1", std::nullopt, 2}));  // device taken
    EXPECT_FALSE(tx.CreatePlayer({"P1", "other", std::nullopt, 2}));      // id taken
    tx.SetDisplayName("P1", "ÅSA");
  });
  auto player = store_->Read([&](StoreTransaction& tx) { return tx.FindPlayerByDevice("device-P1"); });
  ASSERT_TRUE(player);
  EXPECT_EQ(player->id, "P1");
  EXPECT_EQ(player->displayName, "ÅSA");
}

TEST_P(StoreTest, BalanceChangesStayInRangeAndMatchTheLedger) {
  AddPlayer("P1");
  // The call returns the new balance, or nullopt when the result would leave the range from 0 to
  // the cap of 1000. From 200, taking 201 would give -1 and adding 801 would give 1001, so both
  // are refused. GM has no balance yet and counts as 0.
  store_->Write([&](StoreTransaction& tx) {
    EXPECT_EQ(tx.AddToBalance("P1", "SR", 700, 1000, "grant", 5), 700);
    EXPECT_EQ(tx.AddToBalance("P1", "SR", -500, 1000, "spend", 6), 200);
    EXPECT_EQ(tx.AddToBalance("P1", "SR", -201, 1000, "overdraw", 7), std::nullopt);
    EXPECT_EQ(tx.AddToBalance("P1", "SR", 801, 1000, "past the cap", 8), std::nullopt);
    EXPECT_EQ(tx.AddToBalance("P1", "GM", -1, 1000, "nothing there", 9), std::nullopt);
  });
  store_->Read([&](StoreTransaction& tx) {
    EXPECT_EQ(tx.Balances("P1").at("SR"), 200);
    EXPECT_EQ(tx.LedgerSum("P1", "SR"), 200);
    EXPECT_EQ(tx.Ledger("P1").size(), 2u);  // refused changes leave no row
  });
}

TEST_P(StoreTest, AThrowingTransactionLeavesNothingBehind) {
  AddPlayer("P1");
  // The throw comes after two changes have been made inside the transaction. Write must undo both
  // and also pass the exception on to its caller.
  EXPECT_THROW(store_->Write([&](StoreTransaction& tx) {
    tx.AddToBalance("P1", "SR", 100, 1000, "grant", 1);
    tx.GrantItem("P1", {"I1", "top_hat", "Hat", {}, 1});
    throw std::runtime_error("grant failed half-way");
  }),
               std::runtime_error);
  store_->Read([&](StoreTransaction& tx) {
    EXPECT_TRUE(tx.Balances("P1").empty());
    EXPECT_TRUE(tx.Ledger("P1").empty());
    EXPECT_TRUE(tx.Items("P1").empty());
  });
}

// Eight threads try five spends of 70 each, 2800 in all against a balance of 1000. Exactly 14 fit
// (980), leaving 20, whatever order the threads run in. A lost update would show up as more
// successes or as a balance that differs from the ledger.
TEST_P(StoreTest, ConcurrentSpendsNeverOverdraw) {
  AddPlayer("P1");
  store_->Write([&](StoreTransaction& tx) { tx.AddToBalance("P1", "SR", 1000, 100000, "grant", 1); });
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i)
        if (store_->Write([&](StoreTransaction& tx) { return tx.AddToBalance("P1", "SR", -70, 100000, "spend", 2); }))
          ++succeeded;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(succeeded.load(), 1000 / 70);
  store_->Read([&](StoreTransaction& tx) {
    EXPECT_EQ(tx.Balances("P1").at("SR"), 1000 - 70 * (1000 / 70));
    EXPECT_EQ(tx.LedgerSum("P1", "SR"), tx.Balances("P1").at("SR"));
  });
}

// On SQLite concurrent writes share one transaction: a write that throws half-way
// must take only its own changes with it.
TEST_P(StoreTest, ConcurrentWritesThatFailLeaveTheOthersWhole) {
  // Of the 160 writes, 53 have (t + i) divisible by 3 and throw, and 107 go through. Shifting the
  // pattern by the thread number makes failing and passing writes of different threads meet.
  AddPlayer("P1");
  constexpr int kThreads = 8, kEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const bool fails = (t + i) % 3 == 0;
        // Both wrong outcomes are caught: a write that should fail but returns trips the first
        // check, and one that should pass but throws trips the second. The exception must not
        // leave the lambda, since that would end the whole process.
        try {
          store_->Write([&](StoreTransaction& tx) {
            tx.AddToBalance("P1", "SR", 10, 1000000, "grant", 2);
            // Thread and round make the item id unique ("I3-7"), so no write fails through a clash
            // of ids.
            tx.GrantItem("P1", {"I" + std::to_string(t) + "-" + std::to_string(i), "top_hat", "Hat", {}, 2});
            if (fails) throw std::runtime_error("refused after its changes");
          });
          EXPECT_FALSE(fails);
        } catch (const std::runtime_error&) {
          EXPECT_TRUE(fails);
        }
      }
    });
  for (auto& t : threads) t.join();
  int succeeded = 0;
  // Counts the passing writes with the same rule that the threads used. The result is 107, so
  // balance and ledger must both be 1070 and there must be 107 items.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) succeeded += (t + i) % 3 != 0;
  store_->Read([&](StoreTransaction& tx) {
    EXPECT_EQ(tx.Balances("P1").at("SR"), 10 * succeeded);
    EXPECT_EQ(tx.LedgerSum("P1", "SR"), 10 * succeeded);
    EXPECT_EQ(tx.Items("P1").size(), static_cast<std::size_t>(succeeded));
  });
}

TEST_P(StoreTest, RewardRecordsBudgetsAndRefusalsRoundTrip) {
  AddPlayer("p");
  AddPlayer("q");
  // In a reward claim the first two values are what RewardClaims filters by, the third is the pick
  // and the fourth the prize. Pick 1 is written before pick 0, yet pick 0 is expected first when
  // they are read back.
  store_->Write([](StoreTransaction& tx) {
    tx.SetAllowance("p", {"SR", 1500, 10});
    tx.SetAllowance("p", {"SR", 700, 20});  // the second write replaces the first
    tx.SetCalendar("p", {2, "2027-01-05"}, 30);
    tx.AddRewardClaim("p", {0, 5, 1, 4, 40});
    tx.AddRewardClaim("p", {0, 5, 0, 1, 41});
    tx.AddClaimRefusal({"p", "date_ahead", "day 1 on 2027-02-01", false, 50});
    tx.AddClaimRefusal({"p", "deferred_SR", "reported 5000 SR, paid 100", true, 60});
    tx.AddClaimRefusal({"q", "deferred_SR", "reported 5000 SR, paid 0", true, 60});
  });
  // This repeats the claim for pick 1 with another prize and time. Unlike a duplicate player,
  // which gives false, it raises SqlError, so it needs a transaction of its own.
  EXPECT_THROW(store_->Write([](StoreTransaction& tx) { tx.AddRewardClaim("p", {0, 5, 1, 2, 70}); }), SqlError)
      << "a pick is paid once";
  store_->Read([](StoreTransaction& tx) {
    const auto sr = tx.FindAllowance("p", "SR");
    ASSERT_TRUE(sr);
    EXPECT_EQ(sr->milliAmount, 700);
    EXPECT_EQ(sr->updatedAt, 20);
    EXPECT_FALSE(tx.FindAllowance("q", "SR"));
    const auto calendar = tx.Calendar("p");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->nextReward, 2);
    EXPECT_EQ(calendar->lastClaimed, "2027-01-05");
    const auto claims = tx.RewardClaims("p", 0, 5);
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0].pick, 0);
    EXPECT_EQ(claims[1].prize, 4);
    EXPECT_TRUE(tx.RewardClaims("p", 1, 5).empty());
    // q's row has the same time as p's newer one and must be left out.
    const auto refusals = tx.ClaimRefusals("p", 10);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].kind, "deferred_SR");  // newest first
    EXPECT_TRUE(refusals[0].deferred);
    // Only refusals make a suspect; a deferred report alone does not.
    const auto suspects = tx.Suspects(0, 10);
    // q has a deferred report and no refusal, so p alone is listed, with its refusal and its
    // deferred report counted apart.
    ASSERT_EQ(suspects.size(), 1u);
    EXPECT_EQ(suspects[0].playerId, "p");
    EXPECT_EQ(suspects[0].refused, 1);
    EXPECT_EQ(suspects[0].deferred, 1);
    // The first argument is the earliest time that counts. p's refusal at 50 lies before 55, and
    // the deferred report at 60 is not enough to list p.
    EXPECT_TRUE(tx.Suspects(55, 10).empty());
  });
}

TEST_P(StoreTest, ItemsKeepGrantOrderAndCustomData) {
  AddPlayer("P1");
  // Both items carry the same time, and the ids run against the order of granting (B, then A).
  // Sorting by time alone or by id could not promise the expected result.
  store_->Write([&](StoreTransaction& tx) {
    tx.GrantItem("P1", {"B", "wizard_hat", "Hat", {{"hatLevel", "2"}}, 1});
    tx.GrantItem("P1", {"A", "top_hat", "Hat", {}, 1});
  });
  auto items = store_->Read([&](StoreTransaction& tx) { return tx.Items("P1"); });
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].itemId, "wizard_hat");
  EXPECT_EQ(items[0].customData.at("hatLevel"), "2");
  EXPECT_EQ(items[1].itemId, "top_hat");
}

TEST_P(StoreTest, LeaderboardOrdersByValueThenByWhoGotThereFirst) {
  for (auto id : {"A", "B", "C", "D"}) AddPlayer(id);
  // The last arguments are the highest total allowed and the time of the change. After all calls
  // the totals are B 30, C 20, A 15 and D 10.
  store_->Write([&](StoreTransaction& tx) {
    constexpr std::int64_t kMost = 100;
    tx.AddToStatistic("A", "MultiplayerPoints", 10, kMost, 100);
    tx.AddToStatistic("B", "MultiplayerPoints", 30, kMost, 101);
    tx.AddToStatistic("C", "MultiplayerPoints", 20, kMost, 102);
    tx.AddToStatistic("D", "MultiplayerPoints", 10, kMost, 99);  // ties with A, earlier
    EXPECT_EQ(tx.AddToStatistic("A", "MultiplayerPoints", 5, kMost, 103), 15);
    // A total past the maximum is refused whole, a new row as much as an old one.
    EXPECT_FALSE(tx.AddToStatistic("B", "MultiplayerPoints", 71, kMost, 104));
    EXPECT_FALSE(tx.AddToStatistic("E", "MultiplayerPoints", 101, kMost, 104));
    // The maximum itself is allowed: 30 + 70 is exactly 100, while 30 + 71 was refused. The
    // negative change then takes B back to 30.
    EXPECT_EQ(tx.AddToStatistic("B", "MultiplayerPoints", 70, kMost, 105), 100);
    EXPECT_EQ(tx.AddToStatistic("B", "MultiplayerPoints", -70, kMost, 101), 30);
  });
  store_->Read([&](StoreTransaction& tx) {
    auto board = tx.Leaderboard("MultiplayerPoints", 0, 10);
    std::vector<std::string> order;
    for (const auto& row : board) order.push_back(row.playerId);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A", "D"}));
    // Positions start at 0, so A in third place has 2. Starting the list at 3 must still report
    // the position on the whole board, not the one within the page.
    EXPECT_EQ(board[2].position, 2);
    EXPECT_EQ(tx.Leaderboard("MultiplayerPoints", 3, 10).at(0).position, 3);
    EXPECT_EQ(tx.Position("MultiplayerPoints", "D"), 3);
    EXPECT_EQ(tx.Position("MultiplayerPoints", "nobody"), std::nullopt);
    // The refused change for E left no row behind, so four players are counted.
    EXPECT_EQ(tx.LeaderboardSize("MultiplayerPoints"), 4);
  });
}

TEST_P(StoreTest, IdempotencyKeysAreClaimedOncePerPlayer) {
  AddPlayer("P1");
  AddPlayer("P2");
  // The second claim of P1's key must fail and leave the stored hash alone, even though it brings
  // a different one. The read below therefore expects "hash" and not "other".
  store_->Write([&](StoreTransaction& tx) {
    EXPECT_TRUE(tx.ClaimIdempotencyKey("P1", "k", "hash", 1));
    tx.StoreAnswer("P1", "k", 200, "{\"ok\":1}");
    EXPECT_FALSE(tx.ClaimIdempotencyKey("P1", "k", "other", 2));
    EXPECT_TRUE(tx.ClaimIdempotencyKey("P2", "k", "hash", 2));  // keys are per player
  });
  auto answer = store_->Read([&](StoreTransaction& tx) { return tx.FindAnswer("P1", "k"); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->requestHash, "hash");
  EXPECT_EQ(answer->body, "{\"ok\":1}");
  // The bound is exclusive: P1's key from time 1 is deleted and P2's from time 2 stays, so the
  // count returned is 1.
  EXPECT_EQ(store_->Write([](StoreTransaction& tx) { return tx.DeleteAnswersOlderThan(2); }), 1);
}

TEST_P(StoreTest, SessionsUserDataTitleDataAndCatalogue) {
  AddPlayer("P1");
  // Both sessions start at 100 but h2 is touched at 500, so clearing those idle since 200 removes
  // h1 alone.
  store_->Write([&](StoreTransaction& tx) {
    tx.CreateSession("h1", "P1", 100);
    tx.CreateSession("h2", "P1", 100);
    tx.TouchSession("h2", 500);
    EXPECT_EQ(tx.DeleteSessionsIdleSince(200), 1);
    tx.SetUserData("P1", "currentLevels", "{\"values\":[1,1,1,1,1]}", 1);
    tx.SetUserData("P1", "currentLevels", "{\"values\":[2,1,1,1,1]}", 2);
    tx.SetUserData("P1", "gone", "x", 2);
    tx.DeleteUserData("P1", "gone");
    tx.SetTitleData("lockInfo", "{}", 1);
    tx.SetCatalog("{\"v\":1}", 1);
    tx.SetCatalog("{\"v\":2}", 2);
    tx.AddEvent("P1", "level_start", "{}", std::nullopt, 3);
  });
  store_->Read([&](StoreTransaction& tx) {
    EXPECT_EQ(tx.FindSession("h1"), std::nullopt);
    EXPECT_EQ(tx.FindSession("h2")->lastSeen, 500);
    EXPECT_EQ(tx.CountSessionsActiveSince(400), 1);
    // Comparing the whole map proves two things at once: the second write replaced the first, and
    // the deleted key is gone.
    EXPECT_EQ(tx.UserData("P1"), (std::map<std::string, std::string>{{"currentLevels", "{\"values\":[2,1,1,1,1]}"}}));
    EXPECT_EQ(tx.TitleData().at("lockInfo"), "{}");
    EXPECT_EQ(tx.Catalog()->revision, 2);
    EXPECT_EQ(tx.Catalog()->document, "{\"v\":2}");
    EXPECT_EQ(tx.CountEvents("P1"), 1);
  });
}

// The lambda uses the engine name as the suffix of each test name, as in
// Engines/StoreTest.X/sqlite. GoogleTest accepts only letters, digits and underscores there, and
// the names must differ.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace SnapOpen::server

// The money invariants under concurrent requests, on both store engines: no balance
// below zero, no purchase without its charge, every balance equal to its ledger.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/support/TestServer.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

// Lets several threads act for one player and compares the final balance with what the answers say
// was bought and credited. Each test builds its own TestServer for the engine named by the
// parameter, and skips if that engine is not available. The threads only count or store answers;
// the balance, items and ledger are read after every thread has joined.
class MoneyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MoneyTest, ConcurrentPurchasesAndGrantsKeepTheBooksBalanced) {
  TestServer server(GetParam());
  if (!server.Available()) GTEST_SKIP() << "SNAPOPEN_TEST_PG_URL is not set";
  auto owner = server.PlayerWithStars("shared", 2600);

  // Threads 3 and 7 grant and the other six buy: 12 grants of 100 and 36 attempts at 500. With
  // 2600 to start, at most 3800 can be spent, so no more than 7 purchases succeed.
  constexpr int kThreads = 8, kEach = 6;
  std::atomic<int> bought{0}, refused{0}, credited{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // every thread holds its own session of the same player
      auto player = server.Login("shared");
      for (int i = 0; i < kEach; ++i) {
        if (t % 4 == 3) {
          auto r = player.client.Post("/api/v1/functions/UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 100}});
          if (r.status == 200) ++credited;
          continue;
        }
        auto r = player.client.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}});
        if (r.status == 200) ++bought;
        else if (r.status == 422) ++refused;
        else ADD_FAILURE() << r.status << " " << r.body;
      }
    });
  for (auto& t : threads) t.join();

  EXPECT_EQ(credited.load(), 2 * kEach);
  EXPECT_EQ(bought + refused, 6 * kEach);
  const int expected = 2600 + 100 * credited - 500 * bought;
  auto inventory = owner.client.Get("/api/v1/inventory").Json();
  EXPECT_EQ(inventory["currencies"]["SR"], expected);
  EXPECT_GE(expected, 0);
  // At the last refusal the balance was below 500, and later grants add at most 1200, so it must
  // end below 1700. Four purchases would leave 1800 and fail.
  EXPECT_LT(expected, 500 + 100 * credited);  // refusals only when the funds were short at the time
  EXPECT_EQ(inventory["items"].size(), static_cast<std::size_t>(bought.load()));
  // The expected sum includes the opening 2600, so the starting funds must be in the ledger too.
  server.GetStore().Read([&](StoreTransaction& tx) {
    EXPECT_EQ(tx.LedgerSum(owner.playerId, "SR"), expected);
  });
}

TEST_P(MoneyTest, ConcurrentRepeatsOfOneIdempotencyKeyChargeOnce) {
  TestServer server(GetParam());
  if (!server.Available()) GTEST_SKIP() << "SNAPOPEN_TEST_PG_URL is not set";
  auto owner = server.PlayerWithStars("d", 5000);
  // Sized before the threads start, so each writes its own element and nothing reallocates.
  std::vector<std::string> bodies(6);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < bodies.size(); ++t)
    threads.emplace_back([&, t] {
      auto client = server.Client();
      client.SetTicket(owner.ticket);
      auto r = client.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}},
                           {{"Idempotency-Key", "one-action"}});
      bodies[t] = std::to_string(r.status) + r.body;
    });
  for (auto& t : threads) t.join();
  for (const auto& body : bodies) EXPECT_EQ(body, bodies[0]);
  // Six equal errors would pass the comparison above; 5000 - 500 shows that one purchase went
  // through, and only one.
  EXPECT_EQ(owner.client.Get("/api/v1/inventory").Json()["currencies"]["SR"], 4500);
}

INSTANTIATE_TEST_SUITE_P(Engines, MoneyTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace SnapOpen::server

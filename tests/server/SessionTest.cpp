// Tickets: stored hashed, expiring after the idle time, kept alive by use.
#include <gtest/gtest.h>

#include "api/Tokens.h"
#include "server/support/ApiHarness.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

// Two devices log in at the same moment and only one ticket is used, so the two fates can be
// compared at the same clock time.
TEST(SessionTest, TicketsExpireAfterTheIdleTimeUnlessUsed) {
  ApiSettings settings;
  settings.sessionIdleSeconds = 3600;
  ApiHarness api(settings);
  const auto [playerId, ticket] = api.Login("d");
  const auto [otherId, idle] = api.Login("e");

  for (int hour = 0; hour < 3; ++hour) {  // used every 50 minutes: alive for hours
    // Each step is 3000 s, under the 3600 s limit, but three steps make 9000 s, so the ticket only
    // lasts if every call renews it.
    api.Advance(50 * 60 * 1000);
    EXPECT_EQ(api.Call("GET", "/api/v1/profile", "", ticket).status, 200) << hour;
  }
  // This ticket has seen no request since its login 9000 s ago.
  EXPECT_EQ(api.Call("GET", "/api/v1/profile", "", idle).status, 401);

  api.Advance(3601 * 1000);
  auto expired = api.Call("GET", "/api/v1/profile", "", ticket);
  EXPECT_EQ(expired.status, 401);
  EXPECT_NE(expired.body.find("log in again"), std::string::npos);

  // Logging in with the same device id must find the existing account, not make a second one.
  const auto [samePlayer, fresh] = api.Login("d");
  EXPECT_EQ(samePlayer, playerId);
  EXPECT_EQ(api.Call("GET", "/api/v1/profile", "", fresh).status, 200);
  // logins sweep the expired tickets away
  api.GetStore().Read([&, ticket = ticket, idle = idle](StoreTransaction& tx) {
    EXPECT_FALSE(tx.FindSession(Tokens::Hash(ticket)));
    EXPECT_FALSE(tx.FindSession(Tokens::Hash(idle)));
    // Counting from time 0 takes in every stored session, so only the fresh one is left.
    EXPECT_EQ(tx.CountSessionsActiveSince(0), 1);
  });
}

TEST(SessionTest, ATicketInUseNeverExpiresAtTheLowestIdleTime) {
  ApiSettings settings;
  settings.sessionIdleSeconds = 60;
  settings.ratePerTicket = 0;
  ApiHarness api(settings);
  const auto [playerId, ticket] = api.Login("d");
  // 180 calls cover 900 s, fifteen idle times, with gaps of only 5 s. A renewal that lagged too
  // far behind real use would show up here as a 401.
  for (int second = 5; second <= 15 * 60; second += 5) {
    api.Advance(5000);
    ASSERT_EQ(api.Call("GET", "/api/v1/profile", "", ticket).status, 200) << "at " << second << " s";
  }
  api.Advance(61 * 1000);
  EXPECT_EQ(api.Call("GET", "/api/v1/profile", "", ticket).status, 401);
}

TEST(SessionTest, ARevokedTicketStopsWithinTheCacheLife) {
  ApiSettings settings;
  settings.sessionCacheMilliseconds = 2000;
  ApiHarness api(settings);
  const auto [playerId, ticket] = api.Login("d");
  ASSERT_EQ(api.Call("GET", "/api/v1/profile", "", ticket).status, 200);  // now cached
  // revoked behind this process's back, as another node or an operator would
  api.GetStore().Write([&, ticket = ticket](StoreTransaction& tx) { tx.DeleteSession(Tokens::Hash(ticket)); });
  // Moves the clock by exactly the cache life, so an entry still honoured at an age of 2000 ms
  // would fail the test.
  api.Advance(2000);
  EXPECT_EQ(api.Call("GET", "/api/v1/profile", "", ticket).status, 401);
  api.Advance(1);  // and stays refused, even for a write route
  EXPECT_EQ(api.Call("PATCH", "/api/v1/user-data", R"({"data":{"k":"v"}})", ticket).status, 401);
}

TEST(SessionTest, TheStoreKeepsOnlyTheTicketsHash) {
  ApiHarness api(ApiSettings{});
  const auto [playerId, ticket] = api.Login("d");
  api.GetStore().Read([&](StoreTransaction& tx) {
    EXPECT_FALSE(tx.FindSession(ticket));
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_TRUE(tx.FindSession(Tokens::Hash(ticket)));
    EXPECT_EQ(tx.FindSession(Tokens::Hash(ticket))->playerId, playerId);
  });
}

}  // namespace
}  // namespace SnapOpen::server

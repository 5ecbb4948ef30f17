// The catalogue's checks and its drop-table roll, and the small parsers the routes share.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "api/Catalog.h"
#include "api/JsonInput.h"
#include "api/RateLimiter.h"
#include "api/Router.h"

namespace SnapOpen::server {
namespace {

// Checks the catalogue and three request helpers in-process, with no server and no real waiting.
// Catalogue tests parse a JSON document, either the shipped seed read from the assets directory or
// a small inline one, then look items up, roll a drop table or expect a refusal. The router, text
// and rate-limit tests share nothing with them. Randomness and time are passed in by the caller,
// so the rolls use a seeded generator and the limiter is moved through time by hand.
std::string SeedCatalog() {
  std::ifstream in(std::string(SNAPOPEN_SERVER_ASSETS) + "/title-data/catalog.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CatalogTest, TheSeedCatalogueHoldsEveryHatAndTheRandomHat) {
  const auto catalog = Catalog::Parse(SeedCatalog());
  for (const char* hat : {"classic_hat", "rocket_hat", "crown_hat", "halo_hat", "dragon_hat", "goldencrown_hat"})
    ASSERT_NE(catalog.Find(hat), nullptr) << hat;
  // Dereferencing Find is sound here because the ASSERT loop above has already stopped the test if
  // one of these hats is absent.
  for (const char* gold : {"crown_hat", "halo_hat", "dragon_hat", "goldencrown_hat"})
    EXPECT_EQ(catalog.Find(gold)->rarity, "Gold");
  const auto* box = catalog.Find("RandomHat");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->prices.at("SR"), 500);
  EXPECT_TRUE(catalog.HasCurrency("GM"));
  EXPECT_TRUE(catalog.HasStatistic("MultiplayerPoints"));
}

TEST(CatalogTest, RollsFollowTheRarityWeights) {
  const auto catalog = Catalog::Parse(R"({"currencies": ["SR"], "statistics": [], "items": [
    {"itemId": "a_hat", "itemClass": "Hat", "rarity": "Basic"},
    {"itemId": "b_hat", "itemClass": "Hat", "rarity": "Basic"},
    {"itemId": "g_hat", "itemClass": "Hat", "rarity": "Gold"},
    {"itemId": "box", "itemClass": "Container", "prices": {"SR": 5},
     "dropTable": {"rarityWeights": {"Basic": 3, "Gold": 1, "Rare": 50}, "itemIds": ["a_hat", "b_hat", "g_hat"]}}]})");
  // A fixed seed makes a run repeatable, so a failing share can be reproduced.
  std::mt19937_64 rng(7);
  // Returns a number from 0 to n - 1, both ends included. n must be at least 1, since 0 - 1 wraps
  // round to the largest unsigned value.
  auto below = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); };
  std::map<std::string, int> counts;
  // With this many rolls the standard deviation of a 0.375 share is about 0.0024, so the 0.015
  // tolerance leaves roughly six deviations of room.
  constexpr int kRolls = 40000;
  for (int i = 0; i < kRolls; ++i) ++counts[catalog.Roll(*catalog.Find("box"), below).itemId];
  // Rare has no items, so its weight is left out: Basic 3/4 split over two hats, Gold 1/4.
  EXPECT_NEAR(counts["a_hat"] / double(kRolls), 0.375, 0.015);
  EXPECT_NEAR(counts["b_hat"] / double(kRolls), 0.375, 0.015);
  EXPECT_NEAR(counts["g_hat"] / double(kRolls), 0.25, 0.015);
}

TEST(CatalogTest, ABadCatalogueIsRefusedWithTheReason) {
  // Each reason is only a fragment of the expected message, so the rest of the wording can change
  // without breaking the test.
  struct Case {
    const char* document;
    const char* reason;
  } cases[] = {
      {R"([1])", "not a JSON object"},
      {R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "x"}]})", "itemClass"},
      {R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "x", "itemClass": "Hat"},
          {"itemId": "x", "itemClass": "Hat"}]})", "twice"},
      {R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "x", "itemClass": "Hat", "prices": {"GM": 5}}]})",
       "unknown currency"},
      {R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "x", "itemClass": "Hat", "prices": {"SR": 0}}]})",
       "positive"},
      {R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "b", "itemClass": "C",
          "dropTable": {"rarityWeights": {"Basic": 1}, "itemIds": ["nope"]}}]})", "unknown item"},
      {R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "h", "itemClass": "Hat", "rarity": "Rare"},
          {"itemId": "b", "itemClass": "C", "dropTable": {"rarityWeights": {"Basic": 1}, "itemIds": ["h"]}}]})",
       "no rarity"},
  };
  for (const auto& c : cases) {
    try {
      Catalog::Parse(c.document);
      // Records the failure without leaving the loop, so the remaining cases still run. An
      // exception other than invalid_argument is not caught here and ends the test.
      ADD_FAILURE() << "accepted: " << c.document;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(RouterTest, MatchesPatternsAndToldWrongMethodsApart) {
  Router router;
  router.Add({"GET", "/a/{name}/b", true, RouteCost::kRead, nullptr});
  router.Add({"POST", "/a/{name}/b", true, RouteCost::kWrite, nullptr});
  router.Add({"GET", "/c", false, RouteCost::kNone, nullptr});
  auto match = router.Find("POST", "/a/x%20y/b");
  ASSERT_NE(match.route, nullptr);
  EXPECT_EQ(match.route->method, "POST");
  EXPECT_EQ(match.params.at("name"), "x y");
  // The path is known but not for DELETE, so the result lists the methods that would match.
  EXPECT_EQ(router.Find("DELETE", "/c").allowedMethods, std::vector<std::string>{"GET"});
  // None of these match: an empty parameter, a trailing slash, a malformed escape, an empty path
  // and a missing leading slash.
  for (const char* path : {"/a//b", "/c/", "/a/%zz/b", "", "c"}) EXPECT_EQ(router.Find("GET", path).route, nullptr) << path;

  std::string path;
  std::map<std::string, std::string> query;
  ASSERT_TRUE(Router::SplitTarget("/s?names=A%2CB&max=10&flag", path, query));
  EXPECT_EQ(path, "/s");
  // The escaped comma is decoded inside its value, and a key without an equals sign is kept with
  // an empty value.
  EXPECT_EQ(query, (std::map<std::string, std::string>{{"names", "A,B"}, {"max", "10"}, {"flag", ""}}));
  EXPECT_FALSE(Router::SplitTarget("/s?x=%4", path, query));
}

TEST(JsonInputTest, PrintableLengthCountsCharactersAndRefusesControls) {
  // The last letter takes two bytes in UTF-8, so four bytes count as three characters.
  EXPECT_EQ(JsonInput::PrintableLength("ZOË"), 3);
  EXPECT_EQ(JsonInput::PrintableLength("🎩"), 1);
  // The first four are well-formed UTF-8 but hold a tab, DEL, the control U+0085 and the direction
  // override U+202E. The others are malformed UTF-8.
  for (std::string bad : {std::string("a\tb"), std::string("a\x7f"), std::string("\xc2\x85"), std::string("\xe2\x80\xae"),
                          std::string("\xff"), std::string("\xc3"), std::string("A\xc0\xafB") /* overlong */,
                          std::string("A\xed\xa0\x80") /* surrogate */, std::string("\xf4\x90\x80\x80") /* past U+10FFFF */})
    EXPECT_EQ(JsonInput::PrintableLength(bad), -1) << bad;
}

TEST(RateLimiterTest, RefillsAtTheRateUpToTheBurst) {
  // Two tokens a second, with room for four.
  RateLimiter limiter(2, 4);
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(limiter.Take("k", t0), std::nullopt);
  EXPECT_EQ(limiter.Take("k", t0), 1);
  // Each key has its own bucket, so emptying one leaves the other full.
  EXPECT_EQ(limiter.Take("other", t0), std::nullopt);
  EXPECT_EQ(limiter.Take("k", t0 + std::chrono::milliseconds(500)), std::nullopt);  // one token back
  EXPECT_EQ(limiter.Take("k", t0 + std::chrono::milliseconds(500)), 1);
  // The 59.5 seconds since the last successful take would earn 119 tokens at this rate, yet only
  // four are granted.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(limiter.Take("k", t0 + std::chrono::seconds(60)), std::nullopt);
  EXPECT_EQ(limiter.Take("k", t0 + std::chrono::seconds(60)), 1);  // the burst caps the refill

  // Zero rate and burst switch limiting off: a thousand takes at the same instant all pass.
  RateLimiter off(0, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(off.Take("k", t0), std::nullopt);
}

}  // namespace
}  // namespace SnapOpen::server

// Seeded random requests against every route: malformed JSON, wrong types, odd paths
// and headers. Every answer must be a well-formed JSON error or success, never a
// server failure, and the money books must still balance afterwards.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "server/support/ApiHarness.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

using nlohmann::json;

// Builds random JSON values, objects and request bodies, which the test sends to a fixed list of
// routes before it compares each balance with its ledger. Body calls Object or Value, and these
// call each other down to a depth limit. All draws come from one generator in sequence, so an
// added or removed draw changes every request after it. The seed is fixed, so a failing run can be
// repeated with the same build.
class RandomInput {
 public:
  explicit RandomInput(unsigned seed) : rng_(seed) {}

  // Yields 0 to n - 1. n must be at least 1, as the distribution needs a lower bound no greater
  // than its upper one; Pick therefore needs a non-empty list.
  int Int(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <class T>
  const T& Pick(const std::vector<T>& options) {
    return options[Int(static_cast<int>(options.size()))];
  }

  json Value(int depth) {
    static const std::vector<std::string> words = {"SR", "GM", "RandomHat", "wizard_hat", "rocket_hat",
                                                   "MultiplayerPoints", "", "\u00e9", std::string(300, 'x')};
    // Arrays and objects are cases 7 and 8, which can be drawn only up to depth 2. From depth 3 on
    // only scalars remain, and this ends the recursion.
    switch (Int(depth > 2 ? 7 : 9)) {
      case 0: return nullptr;
      case 1: return Int(2) == 0;
      case 2: return Pick(std::vector<std::int64_t>{0, 1, -1, 2, 3, 20, 100, 500, 5000, INT32_MAX, INT64_MIN});
      case 3: return static_cast<double>(Int(1000)) / 7;
      // The largest unsigned 64-bit value does not fit a signed one, so a handler that reads an
      // std::int64_t must cope with it.
      case 4: return std::uint64_t{18446744073709551615u};
      case 5:
      case 6: return Pick(words);
      case 7: {
        json array = json::array();
        for (int i = Int(4); i > 0; --i) array.push_back(Value(depth + 1));
        return array;
      }
      default: return Object(depth + 1);
    }
  }

  json Object(int depth) {
    static const std::vector<std::string> fields = {
        "deviceId", "createAccount", "displayName", "data", "itemId", "price", "currency", "itemIds", "hatId",
        "hatLevel", "position", "rewardType", "rewardAmount", "events", "name", "params", "time", "x"};
    json object = json::object();
    // Makes up to four draws; a repeated name overwrites the earlier value, so the object may end
    // up smaller.
    for (int i = Int(5); i > 0; --i) object[Pick(fields)] = Value(depth);
    return object;
  }

  std::string Body() {
    // Of ten kinds, 0 is raw bytes, 1 is any JSON value, 2 is a truncated object and the other
    // seven are whole objects, so most bodies get past the parser.
    const int kind = Int(10);
    if (kind == 0) {  // raw bytes
      std::string bytes;
      for (int i = Int(40); i > 0; --i) bytes += static_cast<char>(Int(256));
      return bytes;
    }
    // With the replace handler dump substitutes invalid UTF-8 instead of throwing in the test
    // itself.
    std::string text = (kind == 1 ? Value(0) : Object(0)).dump(-1, ' ', false, json::error_handler_t::replace);
    // The new length is 0 to size - 1, so at least one character is lost: {} becomes { or an empty
    // body.
    if (kind == 2 && !text.empty()) text.resize(Int(static_cast<int>(text.size())));  // cut short
    return text;
  }

 private:
  std::mt19937 rng_;
};

TEST(RandomInputTest, EveryRouteAnswersRandomInputWithoutAServerError) {
  ApiSettings settings;
  settings.ratePerAddress = 0;
  settings.ratePerTicket = 0;
  ApiHarness api(settings);
  const auto [playerId, ticket] = api.Login("fuzz");
  // Without funds a random purchase could not be charged, and the check of the books at the end
  // would prove little.
  api.Call("POST", "/api/v1/functions/UpdateUserCurrency", R"({"rewardType":"SR","rewardAmount":5000})", ticket);
  api.Call("POST", "/api/v1/functions/UpdateUserCurrency", R"({"rewardType":"GM","rewardAmount":500})", ticket);

  const std::vector<std::pair<std::string, std::string>> routes = {
      {"POST", "/api/v1/login/device"},        {"GET", "/api/v1/title-data"},
      {"GET", "/api/v1/profile"},              {"PUT", "/api/v1/profile/display-name"},
      {"GET", "/api/v1/user-data"},            {"PATCH", "/api/v1/user-data"},
      {"GET", "/api/v1/inventory"},            {"POST", "/api/v1/purchase"},
      {"POST", "/api/v1/functions/GrantHats"}, {"POST", "/api/v1/functions/BuyGemHat"},
      {"POST", "/api/v1/functions/UpdateStatistic"}, {"POST", "/api/v1/functions/UpdateUserCurrency"},
      {"POST", "/api/v1/functions/%zz"},       {"GET", "/api/v1/statistics?names=MultiplayerPoints,%ff"},
      {"GET", "/api/v1/leaderboards/MultiplayerPoints?start=%&max=9999999999999999999"},
      {"GET", "/api/v1/leaderboards/MultiplayerPoints/around-me?max=-3"},
      {"POST", "/api/v1/events"},              {"GET", "//"},
      {"BREW", "/api/v1/purchase"},            {"GET", "/readyz"}};

  RandomInput random(20261223);
  std::map<int, int> statuses;
  for (int i = 0; i < 3000; ++i) {
    const auto& [method, target] = random.Pick(routes);
    // One call in four carries a key, drawn from only five, so keys come back with other bodies
    // and on other routes.
    const std::string key = random.Int(4) == 0 ? "k" + std::to_string(random.Int(5)) : "";
    const std::string withTicket = random.Int(10) == 0 ? "bogus" : ticket;
    auto response = api.Call(method, target, random.Body(), withTicket, key);
    ++statuses[response.status];
    ASSERT_LT(response.status, 500) << method << " " << target << " -> " << response.body;
    // With exceptions turned off, parse reports bad JSON as a discarded value, which the next line
    // tests.
    auto body = json::parse(response.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << response.body;
    if (response.status >= 400) {
      ASSERT_TRUE(body.contains("error")) << response.body;
      ASSERT_TRUE(body["error"]["message"].is_string());
    }
  }
  EXPECT_GT(statuses[200], 50);  // the generator reaches the handlers, not only the parser
  EXPECT_GT(statuses[400], 500);

  api.GetStore().Read([&, playerId = playerId](StoreTransaction& tx) {
    for (const auto& [currency, amount] : tx.Balances(playerId)) {
      EXPECT_GE(amount, 0);
      EXPECT_EQ(tx.LedgerSum(playerId, currency), amount) << currency;
    }
  });
}

}  // namespace
}  // namespace SnapOpen::server

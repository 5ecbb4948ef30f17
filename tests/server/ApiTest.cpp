// The backend's routes against the real server in-process, over SQLite.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "server/support/TestServer.h"
#include "store/Store.h"

namespace SnapOpen::server {
namespace {

using nlohmann::json;

// Sends the requests a game client would send for login, profile, purchases, player functions,
// leaderboards and events, and checks the status, error code and body of the answers. GoogleTest
// builds a new fixture for each test, so each has its own server_ and device names such as "d" can
// be used again. A TestPlayer carries a client that holds its ticket, and the helpers here send
// through that client. After refusals the tests often read the state back to see that nothing
// moved, in places straight from the store. Tests that need other limits build a TestServer from
// their own ApiSettings.
class ApiTest : public ::testing::Test {
 protected:
  TestServer server_;

  json Inventory(TestPlayer& p) { return p.client.Get("/api/v1/inventory").Json(); }
  int Stars(TestPlayer& p) { return Inventory(p)["currencies"]["SR"]; }
  int Gems(TestPlayer& p) { return Inventory(p)["currencies"]["GM"]; }
  TestResponse Function(TestPlayer& p, const std::string& name, const json& args,
                        const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return p.client.Post("/api/v1/functions/" + name, args, headers);
  }
  // Points a save owed, each report under a key of its own.
  TestResponse OwedPoints(TestPlayer& p, const json& args) {
    // UpdateStatistic demands a key and counts a repeated one once. The rising number makes two
    // equal reports two additions: the first goes out as owed-1, the next as owed-2.
    return Function(p, "UpdateStatistic", args, {{"Idempotency-Key", "owed-" + std::to_string(++owedKeys_)}});
  }
  int owedKeys_ = 0;
};

TEST_F(ApiTest, LoginCreatesTheAccountOnceAndIssuesANewTicketEachTime) {
  auto client = server_.Client();
  auto first = client.Post("/api/v1/login/device", {{"deviceId", "device-1"}, {"createAccount", true}});
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_TRUE(first.Json()["newlyCreated"]);
  // A base64 character carries 6 bits, so 22 of them hold 132 bits, while 21 would hold 126 and
  // fall short.
  EXPECT_GE(first.Json()["sessionTicket"].get<std::string>().size(), 22u);  // >= 128 bits in base64

  auto again = client.Post("/api/v1/login/device", {{"deviceId", "device-1"}, {"createAccount", false}});
  ASSERT_EQ(again.status, 200);
  EXPECT_FALSE(again.Json()["newlyCreated"]);
  EXPECT_EQ(again.Json()["playerId"], first.Json()["playerId"]);
  EXPECT_NE(again.Json()["sessionTicket"], first.Json()["sessionTicket"]);
  // Both tickets are tried, because a second login must not end the session of the first, and both
  // have to lead to the same account.
  for (const auto& login : {first, again}) {
    client.SetTicket(login.Json()["sessionTicket"]);
    EXPECT_EQ(client.Get("/api/v1/profile").Json()["playerId"], first.Json()["playerId"]);
  }

  client.SetTicket("");
  // With createAccount false an unknown device gets an error instead of a new account.
  auto unknown = client.Post("/api/v1/login/device", {{"deviceId", "device-2"}, {"createAccount", false}});
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.ErrorCode(), "account_not_found");

  // The raw strings pass the backslash-u escape through as it stands. The body is therefore valid
  // JSON, and the control character appears once the server has decoded it. The last three bodies
  // are an array, a cut-off object and nothing at all.
  for (const char* body : {R"({"deviceId": "d"})", R"({"deviceId": 5, "createAccount": true})",
                           R"({"deviceId": "", "createAccount": true})", R"({"deviceId": "a\u0001b", "createAccount": true})",
                           R"({"deviceId": "d", "createAccount": "yes"})", R"(["d", true])", "{", ""}) {
    auto response = client.Send("POST", "/api/v1/login/device", body);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_EQ(response.ErrorCode(), "bad_request") << body;
    EXPECT_FALSE(response.Json()["error"]["message"].get<std::string>().empty());
  }
}

TEST_F(ApiTest, TitleDataServesTheSeedRecordsAsJsonText) {
  auto p = server_.Login("d");
  auto data = p.client.Get("/api/v1/title-data").Json();
  // Each title-data value is a string that itself holds JSON, so it is parsed a second time.
  auto lock = json::parse(data["lockInfo"].get<std::string>());
  EXPECT_EQ(lock.size(), 11u);
  EXPECT_EQ(lock["baseSpeed"], 3.5);
  EXPECT_EQ(lock["currentLevelOffset"], 7.75);

  auto multiplayer = json::parse(data["multiplayerInfo"].get<std::string>());
  EXPECT_EQ(multiplayer["maxPlayersPerRoom"], 10);
  // Eleven slots let the placing be the index, with slot 0 unused. The -1 marks a placing that no
  // row covers, so a gap in the table fails the check for more than 0 points below. A row with x 2
  // and y 4 would fill slots 2, 3 and 4.
  std::vector<int> points(11, -1), gems(11, -1);
  for (const auto& row : multiplayer["payouts"])
    for (int place = row["positions"]["x"]; place <= row["positions"]["y"]; ++place) {
      points[place] = row["pointPayout"];
      gems[place] = row["gemPayout"];
    }
  for (int place = 1; place <= 10; ++place) {
    EXPECT_GT(points[place], 0) << "placing " << place;
    // Placing 1 has nobody ahead of it, and slot 0 still holds -1, so the comparison starts at
    // placing 2.
    if (place > 1) {
      EXPECT_GE(points[place - 1], points[place]);
      EXPECT_GE(gems[place - 1], gems[place]);
    }
  }
  // The checks above would accept a flat table; this one asks that winning pays more than coming
  // last.
  EXPECT_GT(points[1], points[10]);

  auto pass = json::parse(data["currentBattlePass"].get<std::string>());
  EXPECT_FALSE(pass["title"].get<std::string>().empty());
  EXPECT_GE(pass["locks"].size(), 6u);
  for (const auto& tier : pass["locks"]) {
    const std::string id = tier["itemId"];
    // Hat ids contain underscores themselves, so the split is at the last one: "wizard_hat_2"
    // gives the hat "wizard_hat" and the level "2".
    const auto level = id.substr(id.rfind('_') + 1);
    EXPECT_TRUE(level == "1" || level == "2" || level == "3") << id;
    // every tier can actually be bought: its hat and price pass the server's checks
    auto buyer = server_.Login("buyer-" + id);
    // A new account per tier holds exactly the price and no hats, so one purchase can't affect the
    // next. The grant is a single call, so a tier priced above the cap on gems per call would fail
    // here as well.
    ASSERT_EQ(Function(buyer, "UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", tier["price"]}}).status, 200);
    auto bought = Function(buyer, "BuyGemHat",
                           {{"hatId", id.substr(0, id.rfind('_'))}, {"hatLevel", std::stoi(level)}, {"price", tier["price"]}});
    EXPECT_EQ(bought.status, 200) << id << " " << bought.body;
  }
}

TEST_F(ApiTest, DisplayNameIsNullUntilSetAndRejectsBadNames) {
  auto p = server_.Login("d");
  EXPECT_TRUE(p.client.Get("/api/v1/profile").Json()["displayName"].is_null());
  auto set = p.client.Send("PUT", "/api/v1/profile/display-name", R"({"displayName": "ZOË 42"})");
  ASSERT_EQ(set.status, 200);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas inside them would split the macro's arguments.
  EXPECT_EQ(set.Json(), (json{{"playerId", p.playerId}, {"displayName", "ZOË 42"}}));

  for (const char* body : {R"({"displayName": ""})", R"({"displayName": "   "})",
                           R"({"displayName": "ABCDEFGHIJKLMNOPQRSTUVWXY"})", R"({"displayName": "A\nB"})",
                           R"({"displayName": "A\u202eB"})", R"({"displayName": 7})", R"({})",
                           // invisible between visible ones: "ABC" to the eye, a second "ABC" to the store
                           R"({"displayName": "A\u200bB\u200f\u2060C"})", R"({"displayName": "\u3000\u00a0"})"}) {
    EXPECT_EQ(p.client.Send("PUT", "/api/v1/profile/display-name", body).status, 400) << body;
  }
  // The refused names above must leave the accepted one in place.
  EXPECT_EQ(p.client.Get("/api/v1/profile").Json()["displayName"], "ZOË 42");
  // The limit the game's name entry stops at.
  auto setName = [&](const std::string& name) {
    return p.client.Send("PUT", "/api/v1/profile/display-name", json{{"displayName", name}}.dump()).status;
  };
  // Built from the server's own constant, so the test follows the limit if it changes: one letter
  // more is refused, the exact length is accepted.
  const std::string longest(kMaxDisplayNameLength, 'A');
  EXPECT_EQ(setName(longest + "A"), 400);
  EXPECT_EQ(setName(longest), 200);
}

TEST_F(ApiTest, UserDataUpdatesMergeAndABadBatchChangesNothing) {
  auto p = server_.Login("d");
  EXPECT_EQ(p.client.Get("/api/v1/user-data").Json(), json::object());
  auto patch = [&](const json& data) { return p.client.Send("PATCH", "/api/v1/user-data", json{{"data", data}}.dump()); };
  ASSERT_EQ(patch({{"currentLevels", R"({"values":[1,1,1,1,1]})"}, {"currentBattleLock", "0"}}).status, 200);
  // The answer is the whole merged record, so it includes currentLevels, which this patch does not
  // send.
  auto updated = patch({{"currentBattleLock", "2"}, {"scratch", "x"}});
  ASSERT_EQ(updated.status, 200);
  EXPECT_EQ(updated.Json()["currentLevels"]["value"], R"({"values":[1,1,1,1,1]})");
  // A null value removes the key, which is why scratch is missing from the expected record.
  ASSERT_EQ(patch({{"scratch", nullptr}}).status, 200);
  const json expected = {{"currentLevels", {{"value", R"({"values":[1,1,1,1,1]})"}}},
                         {"currentBattleLock", {{"value", "2"}}}};
  EXPECT_EQ(p.client.Get("/api/v1/user-data").Json(), expected);

  // The first batch pairs a valid change with an invalid key. If it were applied in part,
  // currentBattleLock would read "9" afterwards instead of "2". The others are a value that is not
  // a string, a value of 17408 characters and an empty batch.
  for (const json& bad : {json{{"currentBattleLock", "9"}, {"bad key!", "x"}}, json{{"currentBattleLock", 3}},
                          json{{"big", std::string(17 * 1024, 'x')}}, json::object()}) {
    EXPECT_EQ(patch(bad).status, 400) << bad.dump().substr(0, 80);
  }
  EXPECT_EQ(p.client.Send("PATCH", "/api/v1/user-data", R"({"data": "x"})").status, 400);
  EXPECT_EQ(p.client.Get("/api/v1/user-data").Json(), expected);
}

TEST_F(ApiTest, RandomHatChargesFiveHundredStarsAndGrantsTheContainerThenAHat) {
  // 1100 stars pay for two hats at 500 and leave 100, too little for a third. The first refusal
  // case below relies on that.
  auto p = server_.PlayerWithStars("d", 1100);
  const json buy = {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}};
  std::set<std::string> won;
  for (int i = 0; i < 2; ++i) {
    auto response = p.client.Post("/api/v1/purchase", buy);
    ASSERT_EQ(response.status, 200) << response.body;
    auto items = response.Json()["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["itemId"], "RandomHat");
    EXPECT_EQ(items[1]["itemClass"], "Hat");
    EXPECT_NE(items[1]["itemId"], "classic_hat");  // owned from the start, never dropped
    // Instance ids are collected, not item ids, so that the inventory is matched against the very
    // items the purchases handed out.
    won.insert(items[1]["itemInstanceId"].get<std::string>());
  }
  auto inventory = Inventory(p);
  EXPECT_EQ(inventory["currencies"]["SR"], 100);
  ASSERT_EQ(inventory["items"].size(), 2u);  // the hats; containers open at once
  for (const auto& item : inventory["items"]) EXPECT_TRUE(won.count(item["itemInstanceId"]));

  // The first case repeats the purchase that has just worked twice and now fails for lack of
  // stars. The second offers 1 star, which the 100 left would cover, so its refusal must come from
  // the price. A well-formed but impossible purchase gets 422, an unknown item 404 and a malformed
  // body 400.
  struct Case {
    json body;
    int status;
    const char* code;
  } cases[] = {
      {buy, 422, "insufficient_funds"},
      {{{"itemId", "RandomHat"}, {"price", 1}, {"currency", "SR"}}, 422, "price_mismatch"},
      {{{"itemId", "RandomHat"}, {"price", 500}, {"currency", "GM"}}, 422, "not_for_sale"},
      {{{"itemId", "top_hat"}, {"price", 500}, {"currency", "SR"}}, 422, "not_for_sale"},
      {{{"itemId", "NoSuchThing"}, {"price", 500}, {"currency", "SR"}}, 404, "item_not_found"},
      {{{"itemId", "RandomHat"}, {"price", -500}, {"currency", "SR"}}, 400, "bad_request"},
      {{{"itemId", "RandomHat"}, {"price", 500.5}, {"currency", "SR"}}, 400, "bad_request"},
      {{{"itemId", "RandomHat"}, {"currency", "SR"}}, 400, "bad_request"},
  };
  for (const auto& c : cases) {
    auto response = p.client.Post("/api/v1/purchase", c.body);
    EXPECT_EQ(response.status, c.status) << c.body.dump();
    EXPECT_EQ(response.ErrorCode(), c.code) << c.body.dump();
  }
  // Comparing the whole inventory covers balances and items at once: eight refusals changed
  // neither.
  EXPECT_EQ(Inventory(p), inventory);
}

TEST_F(ApiTest, TheCatalogueRouteTellsThePriceThePurchaseCharges) {
  auto p = server_.PlayerWithStars("d", 1000);
  // Returns the whole catalogue entry, or null if the item is absent. It fetches the catalogue on
  // each call, so a call made after the price change sees the new document.
  auto priceOf = [&](const std::string& itemId) {
    const auto catalog = p.client.Get("/api/v1/catalog").Json();
    for (const auto& item : catalog["items"])
      if (item["itemId"] == itemId) return item;
    return json();
  };
  const auto randomHat = priceOf("RandomHat");
  EXPECT_EQ(randomHat["itemClass"], "Container");
  EXPECT_EQ(randomHat["prices"], json({{"SR", 500}}));
  // An item that stars can't buy is still listed, with an empty price object. The purchase test
  // above gets not_for_sale for this same hat.
  EXPECT_EQ(priceOf("top_hat")["prices"], json::object());

  // The operator changes the price: the route says so at once, and that price buys.
  auto document = json::parse(server_.GetStore().Read([](StoreTransaction& tx) { return tx.Catalog()->document; }));
  // The loop takes references, so the edit lands in document itself and all else in the catalogue
  // is written back as it was.
  for (auto& item : document["items"])
    if (item["itemId"] == "RandomHat") item["prices"]["SR"] = 650;
  server_.GetStore().Write([&](StoreTransaction& tx) { tx.SetCatalog(document.dump(), 1); });
  EXPECT_EQ(priceOf("RandomHat")["prices"]["SR"], 650);
  EXPECT_EQ(p.client.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 650}, {"currency", "SR"}}).status,
            200);
  // 1000 - 650 = 350: the new price was charged, not the old 500.
  EXPECT_EQ(Stars(p), 350);
  // The catalogue is the same for all players in this test, yet it can't be read without a ticket.
  EXPECT_EQ(server_.Client().Get("/api/v1/catalog").status, 401);
}

TEST_F(ApiTest, TheCatalogueTellsTheMostOneCallMayAddAsConfigured) {
  // Starting from no limits leaves the three caps as the settings under test. They differ from one
  // another, so a cap reported under the wrong name would show.
  auto settings = TestServer::NoLimits();
  settings.maxStarsPerCall = 3;
  settings.maxGemsPerCall = 2;
  settings.maxPointsPerCall = 4;
  TestServer server("sqlite", settings);
  auto p = server.Login("d");
  const auto catalog = p.client.Get("/api/v1/catalog").Json();
  EXPECT_EQ(catalog["limits"], json({{"SR", 3}, {"GM", 2}, {"MultiplayerPoints", 4}}));
  EXPECT_FALSE(catalog["items"].empty());
  // The caps told are the ones enforced.
  EXPECT_EQ(Function(p, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 3}}).status, 200);
  EXPECT_EQ(Function(p, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 4}}).status, 400);
  EXPECT_EQ(Function(p, "UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", 3}}).status, 400);
  // The helper works for a player of another server too, since it sends through the player's own
  // client. With a cap of 4, a report of 4 passes and one of 5 is refused.
  EXPECT_EQ(OwedPoints(p, {{"position", 4}}).status, 200);
  EXPECT_EQ(OwedPoints(p, {{"position", 5}}).status, 400);
}

TEST_F(ApiTest, GrantHatsIsNoPlayersCall) {
  auto p = server_.Login("d");
  const auto refused = Function(p, "GrantHats", {{"itemIds", {"rocket_hat"}}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.Json()["error"]["code"], "operators_only");
  // The refusal must also leave no hat behind, whatever its status says.
  EXPECT_EQ(Inventory(p)["items"].size(), 0u);
}

TEST_F(ApiTest, BuyGemHatChargesTheTierPriceAndRecordsTheLevel) {
  auto p = server_.Login("d");
  // 120 gems leave 20 after the 100 for the tier, and the cases below are built around that
  // remainder.
  ASSERT_EQ(Function(p, "UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", 120}}).status, 200);
  auto bought = Function(p, "BuyGemHat", {{"hatId", "wizard_hat"}, {"hatLevel", 2}, {"price", 100}});
  ASSERT_EQ(bought.status, 200) << bought.body;
  EXPECT_EQ(bought.Json()["result"]["currencies"]["GM"], 20);
  auto items = Inventory(p)["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["itemId"], "wizard_hat");
  EXPECT_EQ(items[0]["itemClass"], "Hat");
  // The level is sent as the number 2 but stored as the text "2". In a request, text is refused,
  // as the last case below shows.
  EXPECT_EQ(items[0]["customData"], (json{{"hatLevel", "2"}}));

  // 400 is for arguments that are malformed or out of range, 404 for an unknown hat, and 422 for a
  // well-formed purchase that can't be made. The price of 20 in the missing-tier case equals the
  // gems left, so a lack of funds can't explain that refusal.
  struct Case {
    json args;
    int status;
  } cases[] = {
      {{{"hatId", "wizard_hat"}, {"hatLevel", 2}, {"price", 100}}, 422},  // 20 gems left
      {{{"hatId", "wizard_hat"}, {"hatLevel", 2}, {"price", 1}}, 422},    // not the tier's price
      {{{"hatId", "wizard_hat"}, {"hatLevel", 1}, {"price", 20}}, 422},   // no such tier
      {{{"hatId", "wizard_hat"}, {"hatLevel", 4}, {"price", 20}}, 400},
      {{{"hatId", "wizard_hat"}, {"hatLevel", 0}, {"price", 20}}, 400},
      {{{"hatId", "wizard_hat"}, {"hatLevel", 2}, {"price", 0}}, 400},
      {{{"hatId", "nothing_hat"}, {"hatLevel", 2}, {"price", 20}}, 404},
      {{{"hatId", "wizard_hat"}, {"hatLevel", "2"}, {"price", 20}}, 400},
  };
  for (const auto& c : cases) EXPECT_EQ(Function(p, "BuyGemHat", c.args).status, c.status) << c.args.dump();
  EXPECT_EQ(Gems(p), 20);
  EXPECT_EQ(Inventory(p)["items"].size(), 1u);
}

TEST_F(ApiTest, CurrencyAndStatisticUpdatesAreCappedPerCall) {
  auto p = server_.Login("d");
  auto added = Function(p, "UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 40}});
  ASSERT_EQ(added.status, 200);
  // With no hourly budget in force the whole amount is paid at once, so nothing is deferred and
  // there is no time to wait.
  EXPECT_EQ(added.Json()["result"],
            (json{{"currency", "SR"}, {"balance", 40}, {"paid", 40}, {"deferred", 0}, {"retryAfterSeconds", 0}}));
  // Despite its name, position carries points to add, not a placing: 40 and then 10 make 50.
  EXPECT_EQ(OwedPoints(p, {{"position", 40}}).Json()["result"]["value"], 40);
  EXPECT_EQ(OwedPoints(p, {{"position", 10}}).Json()["result"]["value"], 50);
  // No points is a placing like any other: accepted, nothing added, the total answered.
  const auto none = OwedPoints(p, {{"position", 0}});
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.Json()["result"], (json{{"name", "MultiplayerPoints"}, {"value", 50}}));

  // A grant of 0 is refused here, unlike a report of 0 points above. 1000000 stars and 501 gems
  // exceed what one call may add; the last body lacks its currency.
  for (const json& args : {json{{"rewardType", "SR"}, {"rewardAmount", 1000000}},
                           json{{"rewardType", "SR"}, {"rewardAmount", 0}},
                           json{{"rewardType", "SR"}, {"rewardAmount", -5}},
                           json{{"rewardType", "GM"}, {"rewardAmount", 501}},
                           json{{"rewardType", "XX"}, {"rewardAmount", 5}}, json{{"rewardAmount", 5}}})
    EXPECT_EQ(Function(p, "UpdateUserCurrency", args).status, 400) << args.dump();
  for (const json& args : {json{{"position", -1}}, json{{"position", 1001}}, json{{"position", "4"}}, json::object()})
    EXPECT_EQ(OwedPoints(p, args).status, 400) << args.dump();
  EXPECT_EQ(Function(p, "NoSuchFunction", json::object()).status, 404);
  // Both totals are still those from before the refused calls.
  EXPECT_EQ(Stars(p), 40);
  EXPECT_EQ(p.client.Get("/api/v1/statistics?names=MultiplayerPoints").Json(),
            (json::array({{{"name", "MultiplayerPoints"}, {"value", 50}}})));
}

TEST_F(ApiTest, LeaderboardsRankPlayersAndCentreOnTheCaller) {
  // Player i scores 10 * (i + 1), so the order of login is the reverse of the ranking: P11 leads
  // with 120 and P0 comes last with 10.
  std::vector<TestPlayer> players;
  for (int i = 0; i < 12; ++i) {
    players.push_back(server_.Login("d" + std::to_string(i)));
    players.back().client.Send("PUT", "/api/v1/profile/display-name", json{{"displayName", "P" + std::to_string(i)}}.dump());
    ASSERT_EQ(OwedPoints(players.back(), {{"position", 10 * (i + 1)}}).status, 200);
  }
  // The reference is taken once the vector has stopped growing; an earlier one could dangle after
  // push_back moved the elements.
  auto& me = players[0];  // lowest score: position 11
  auto top = me.client.Get("/api/v1/leaderboards/MultiplayerPoints?start=0&max=10").Json();
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top[0], (json{{"displayName", "P11"}, {"position", 0}, {"value", 120}, {"playerId", players[11].playerId}}));
  EXPECT_EQ(top[9]["position"], 9);
  auto page = me.client.Get("/api/v1/leaderboards/MultiplayerPoints?start=10&max=10").Json();
  // Positions count from 0, so of twelve players a page starting at 10 holds positions 10 and 11.
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[1]["playerId"], me.playerId);

  auto around = me.client.Get("/api/v1/leaderboards/MultiplayerPoints/around-me?max=5").Json();
  ASSERT_EQ(around.size(), 5u);
  // At the end of the board the window slides up instead of shrinking: five rows cover positions 7
  // to 11, with the caller in the last.
  EXPECT_EQ(around[4]["playerId"], me.playerId);
  auto middle = players[6].client.Get("/api/v1/leaderboards/MultiplayerPoints/around-me?max=5").Json();
  // Player 6 has 70 points and position 5, so the window covers positions 3 to 7 and the caller
  // sits in its middle, at index 2.
  EXPECT_EQ(middle[2]["playerId"], players[6].playerId);

  auto newcomer = server_.Login("new");
  // A player without a score still gets a board, ten rows when max is left out, and reads 0 for
  // the statistic instead of an error.
  EXPECT_EQ(newcomer.client.Get("/api/v1/leaderboards/MultiplayerPoints/around-me").Json().size(), 10u);
  EXPECT_EQ(newcomer.client.Get("/api/v1/statistics?names=MultiplayerPoints").Json()[0]["value"], 0);

  // Values outside the allowed range, text for a number and an empty name in a list are bad
  // requests, while a well-formed but unknown name gets 404.
  for (const char* target : {"/api/v1/leaderboards/MultiplayerPoints?max=0", "/api/v1/leaderboards/MultiplayerPoints?max=101",
                             "/api/v1/leaderboards/MultiplayerPoints?start=-1", "/api/v1/leaderboards/MultiplayerPoints?max=x",
                             "/api/v1/statistics?names=a,,b"})
    EXPECT_EQ(me.client.Get(target).status, 400) << target;
  EXPECT_EQ(me.client.Get("/api/v1/leaderboards/Unknown").status, 404);
  EXPECT_EQ(me.client.Get("/api/v1/statistics?names=Unknown").status, 404);
}

TEST_F(ApiTest, EventsAreStored) {
  auto p = server_.Login("d");
  auto stored = p.client.Post("/api/v1/events", {{"events",
                                                  {{{"name", "level_start"}, {"params", {{"level", 3}}}, {"time", "2026-01-01T00:00:00Z"}},
                                                   {{"name", "tutorial_complete"}}}}});
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(stored.Json()["stored"], 2);
  // Counted in the store itself, so the number in the answer is not taken on its word.
  EXPECT_EQ(server_.GetStore().Read([&](StoreTransaction& tx) { return tx.CountEvents(p.playerId); }), 2);
  // In order: an empty batch, an event without a name, params that are not an object, and 51
  // events in one batch.
  for (const json& bad : {json{{"events", json::array()}}, json{{"events", {{{"params", json::object()}}}}},
                          json{{"events", {{{"name", "x"}, {"params", "text"}}}}},
                          json{{"events", std::vector<json>(51, {{"name", "x"}})}}})
    EXPECT_EQ(p.client.Post("/api/v1/events", bad).status, 400);
}

TEST_F(ApiTest, AnEventBatchResentWithItsKeyIsStoredOnce) {
  auto p = server_.Login("d");
  const json batch = {{"events", {{{"name", "level_start"}}, {{"name", "level_complete"}}}}};
  const std::vector<std::pair<std::string, std::string>> key = {{"Idempotency-Key", "batch-1"}};
  for (int i = 0; i < 3; ++i) {
    auto answer = p.client.Post("/api/v1/events", batch, key);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Json()["stored"], 2);
    // The first answer is fresh and lacks the header; the two replays must carry it.
    EXPECT_EQ(answer.Header("idempotent-replayed").empty(), i == 0);
  }
  EXPECT_EQ(server_.GetStore().Read([&](StoreTransaction& tx) { return tx.CountEvents(p.playerId); }), 2);
  // The key is bound to the body first sent with it. Another batch under that key is a conflict,
  // since a replay would silently lose the new event.
  EXPECT_EQ(p.client.Post("/api/v1/events", {{"events", {{{"name", "other"}}}}}, key).status, 409);
  // The same batch under a new key is a new action, so the stored total goes from 2 to 4.
  ASSERT_EQ(p.client.Post("/api/v1/events", batch, {{"Idempotency-Key", "batch-2"}}).status, 200);
  EXPECT_EQ(server_.GetStore().Read([&](StoreTransaction& tx) { return tx.CountEvents(p.playerId); }), 4);
  const auto metrics = server_.Client().Get("/metrics").body;
  // The counter follows stored events, not requests: one level_start from each key makes 2,
  // although the batch was sent four times.
  EXPECT_NE(metrics.find("snapopen_events_total{name=\"level_start\"} 2"), std::string::npos) << metrics;
}

TEST_F(ApiTest, BadEventsAreRefusedWholeWithAClearError) {
  auto p = server_.Login("d");
  json many = json::object();
  // p0 to p16 make 17 parameters, one more than allowed. Dropping p16 later gives the largest set
  // that is accepted.
  for (int i = 0; i < 17; ++i) many["p" + std::to_string(i)] = i;
  struct Case {
    const char* what;
    json params;
    const char* says;
  };
  const Case cases[] = {
      {"nested object", {{"a", {{"b", 1}}}}, "nested object or array"},
      {"array", {{"a", {1, 2}}}, "nested object or array"},
      {"too many params", many, "at most 16"},
      {"too large", {{"a", std::string(1100, 'x')}}, "at most 1024 are allowed"},
      {"empty param name", {{"", 1}}, "empty name"},
  };
  auto unknown = p.client.Post("/api/v1/events", {{"events", {{{"name", "x"}, {"level", 3}}}}});
  EXPECT_EQ(unknown.status, 400);
  // The message quotes the unknown field, and the body searched is raw JSON, so the quotes appear
  // there with backslashes.
  EXPECT_NE(unknown.body.find("not \\\"level\\\""), std::string::npos) << unknown.body;
  for (const auto& c : cases) {
    // A good event before the bad one: the batch is kept or refused whole.
    auto answer = p.client.Post("/api/v1/events", {{"events", {{{"name", "ok"}}, {{"name", "x"}, {"params", c.params}}}}});
    EXPECT_EQ(answer.status, 400) << c.what;
    EXPECT_NE(answer.body.find(c.says), std::string::npos) << c.what << ": " << answer.body;
  }
  // Each refused batch began with a valid event, so a count of zero proves that none was kept in
  // part.
  EXPECT_EQ(server_.GetStore().Read([&](StoreTransaction& tx) { return tx.CountEvents(p.playerId); }), 0);

  json sixteen = many;
  sixteen.erase("p16");
  ASSERT_EQ(p.client.Post("/api/v1/events", {{"events", {{{"name", "level_complete"}, {"params", sixteen}},
                                                         {{"name", "level_complete"}},
                                                         {{"name", "say \"hi\""}}}}})
                .status,
            200);
  const auto metrics = server_.Client().Get("/metrics").body;
  EXPECT_NE(metrics.find("snapopen_events_total{name=\"level_complete\"} 2"), std::string::npos) << metrics;
  // Quotes in an event name are escaped in the metrics label; left bare, they would end the label
  // early and make the line unreadable.
  EXPECT_NE(metrics.find("snapopen_events_total{name=\"say \\\"hi\\\"\"} 1"), std::string::npos) << metrics;
}

TEST_F(ApiTest, RequestsWithoutAValidTicketOrRouteAreRefused) {
  auto anonymous = server_.Client();
  auto noTicket = anonymous.Get("/api/v1/inventory");
  EXPECT_EQ(noTicket.status, 401);
  EXPECT_EQ(noTicket.Header("www-authenticate"), "Bearer");
  anonymous.SetTicket("forged-ticket");
  EXPECT_EQ(anonymous.Get("/api/v1/inventory").status, 401);
  // A scheme other than Bearer is refused as well.
  EXPECT_EQ(anonymous.Send("GET", "/api/v1/inventory", "", {{"Authorization", "Basic abc"}}).status, 401);

  auto p = server_.Login("d");
  EXPECT_EQ(p.client.Get("/api/v1/nothing").status, 404);
  // A trailing slash makes a different path, and the server does not redirect it.
  EXPECT_EQ(p.client.Get("/api/v1/inventory/").status, 404);
  auto wrongMethod = p.client.Send("DELETE", "/api/v1/inventory");
  EXPECT_EQ(wrongMethod.status, 405);
  // A known path with the wrong method gets 405, and the header names the method that works.
  EXPECT_EQ(wrongMethod.Header("allow"), "GET");
  EXPECT_EQ(p.client.Send("POST", "/api/v1/purchase", "{\"itemId\": ").status, 400);
  // 71680 bytes are over the body limit, so the answer is 413 and not the 400 that blank text
  // would earn as bad JSON.
  EXPECT_EQ(p.client.Send("POST", "/api/v1/purchase", std::string(70 * 1024, ' ')).status, 413);
  EXPECT_EQ(p.client.Get("/api/v1/profile").status, 200);  // the connection is usable again
}

TEST_F(ApiTest, APlayersTicketReachesOnlyThatPlayersData) {
  auto alice = server_.PlayerWithStars("alice", 600);
  auto bob = server_.PlayerWithStars("bob", 600);
  alice.client.Send("PATCH", "/api/v1/user-data", R"({"data": {"currentBattleLock": "4"}})");
  alice.client.Send("PUT", "/api/v1/profile/display-name", R"({"displayName": "ALICE"})");

  EXPECT_EQ(bob.client.Get("/api/v1/user-data").Json(), json::object());
  EXPECT_TRUE(bob.client.Get("/api/v1/profile").Json()["displayName"].is_null());
  // Bob spends his own stars and then clears a key that Alice has also set. If either action
  // reached her account, her 600 stars or her "4" would be gone below.
  ASSERT_EQ(bob.client.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}}).status, 200);
  bob.client.Send("PATCH", "/api/v1/user-data", R"({"data": {"currentBattleLock": null}})");
  // the same idempotency key on two players is two different actions
  const std::vector<std::pair<std::string, std::string>> key = {{"Idempotency-Key", "same-key"}};
  EXPECT_EQ(Function(alice, "UpdateStatistic", {{"position", 5}}, key).status, 200);
  // If keys were shared between players, Bob would get Alice's 5 or a conflict over the different
  // body; 7 shows his report was taken by itself.
  EXPECT_EQ(Function(bob, "UpdateStatistic", {{"position", 7}}, key).Json()["result"]["value"], 7);

  EXPECT_EQ(Stars(alice), 600);
  EXPECT_EQ(Inventory(alice)["items"].size(), 0u);
  EXPECT_EQ(alice.client.Get("/api/v1/user-data").Json()["currentBattleLock"]["value"], "4");
  EXPECT_EQ(alice.client.Get("/api/v1/profile").Json()["displayName"], "ALICE");
  EXPECT_EQ(Stars(bob), 100);
}

TEST_F(ApiTest, AnIdempotencyKeyReplaysTheFirstAnswer) {
  auto p = server_.PlayerWithStars("d", 1000);
  const json buy = {{"itemId", "RandomHat"}, {"price", 500}, {"currency", "SR"}};
  const std::vector<std::pair<std::string, std::string>> key = {{"Idempotency-Key", "buy-1"}};
  auto first = p.client.Post("/api/v1/purchase", buy, key);
  auto repeat = p.client.Post("/api/v1/purchase", buy, key);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(repeat.status, 200);
  // The hat is drawn at random and has an instance id, so an identical body means that the stored
  // answer came back, not a second draw.
  EXPECT_EQ(repeat.body, first.body);
  EXPECT_EQ(repeat.Header("idempotent-replayed"), "true");
  EXPECT_EQ(Stars(p), 500);
  EXPECT_EQ(Inventory(p)["items"].size(), 1u);

  // 400 is also the wrong price, which alone would give 422. The 409 shows that the key is checked
  // first.
  auto changed = p.client.Post("/api/v1/purchase", {{"itemId", "RandomHat"}, {"price", 400}, {"currency", "SR"}}, key);
  EXPECT_EQ(changed.status, 409);
  EXPECT_EQ(changed.ErrorCode(), "idempotency_key_reused");
  // a key under which the action failed is free for its retry
  const std::vector<std::pair<std::string, std::string>> gemKey = {{"Idempotency-Key", "gem-1"}};
  // A tier above any level the random hat bought above can have come at.
  const json gemHat = {{"hatId", "astronaut_hat"}, {"hatLevel", 3}, {"price", 150}};
  EXPECT_EQ(Function(p, "BuyGemHat", gemHat, gemKey).status, 422);
  Function(p, "UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", 150}});
  EXPECT_EQ(Function(p, "BuyGemHat", gemHat, gemKey).status, 200);
  // The gems are gone by now, so running the purchase again would give 422. The 200 is the replay
  // of the one that was paid.
  EXPECT_EQ(Function(p, "BuyGemHat", gemHat, gemKey).status, 200);
  EXPECT_EQ(Gems(p), 0);
  // A key with a space in it is malformed and is refused before any purchase.
  EXPECT_EQ(p.client.Post("/api/v1/purchase", buy, {{"Idempotency-Key", "bad key"}}).status, 400);
}

TEST_F(ApiTest, ProbesReportHealthReadinessAndMetrics) {
  auto client = server_.Client();
  EXPECT_EQ(client.Get("/healthz").status, 200);
  auto ready = client.Get("/readyz");
  EXPECT_EQ(ready.status, 200);
  // Ready means that the database has had the newest migration the program knows.
  EXPECT_EQ(ready.Json()["schemaVersion"], Migrations::Latest());

  auto p = server_.Login("d");
  p.client.Get("/api/v1/inventory");
  p.client.Get("/api/v1/nowhere");
  auto traced = p.client.Send("GET", "/api/v1/profile", "", {{"X-Request-Id", "trace-42"}});
  EXPECT_EQ(traced.Header("x-request-id"), "trace-42");
  auto metrics = client.Get("/metrics");
  ASSERT_EQ(metrics.status, 200);
  EXPECT_NE(metrics.Header("content-type").find("text/plain"), std::string::npos);
  // The counts are exactly 1 because the test made one request of each kind. Unknown paths share
  // the label "unmatched", so made-up addresses can't add metric lines without end.
  for (const char* line : {"snapopen_http_requests_total{route=\"/api/v1/inventory\",status=\"200\"} 1",
                           "snapopen_http_requests_total{route=\"unmatched\",status=\"404\"} 1",
                           "snapopen_http_request_duration_seconds_count{route=\"/api/v1/login/device\"} 1",
                           "snapopen_live_sessions 1"})
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line;
  // The metrics page is served without a ticket, so it must not show a player's.
  EXPECT_EQ(metrics.body.find(p.ticket), std::string::npos);
}

// Points saves owed from before the server paid matches: once per key, for good, and only
// until the transition's end; a key honoured before it still answers after it.
TEST_F(ApiTest, OwedPointsAreTakenOncePerKeyAndOnlyWithOne) {
  auto p = server_.Login("d");
  const std::vector<std::pair<std::string, std::string>> key = {{"Idempotency-Key", "save-1"}};
  // Sent through Function and not OwedPoints, since the helper would add the key whose absence is
  // tested.
  const auto missing = Function(p, "UpdateStatistic", {{"position", 5}});
  EXPECT_EQ(missing.status, 400);
  EXPECT_EQ(missing.ErrorCode(), "idempotency_key_required");
  EXPECT_EQ(Function(p, "UpdateStatistic", {{"position", 5}}, key).Json()["result"]["value"], 5);
  EXPECT_EQ(Function(p, "UpdateStatistic", {{"position", 5}}, key).Json()["result"]["value"], 5);
  // The stored answers go after a day; the key stays honoured.
  server_.GetStore().Write([](StoreTransaction& tx) { tx.DeleteAnswersOlderThan(std::numeric_limits<std::int64_t>::max()); });
  // With the stored answer deleted, this can't be a replay. The honoured key must be found by
  // itself, or the total would become 10.
  const auto swept = Function(p, "UpdateStatistic", {{"position", 5}}, key);
  EXPECT_EQ(swept.status, 200) << swept.body;
  EXPECT_EQ(swept.Json()["result"]["value"], 5);
}

TEST(OwedPointsEndTest, AfterTheEndANewKeyIsRefusedAndAnHonouredOneAnswers) {
  ApiSettings settings = TestServer::NoLimits();
  // Zero puts the end of the transition in the past, so the server is closed to new keys from its
  // start.
  settings.owedPointsUntil = 0;
  TestServer server("sqlite", settings);
  auto p = server.Login("d");
  // The route would refuse this report now, so the state left by an earlier one is written
  // directly: the honoured key and the 7 points it added.
  server.GetStore().Write([&](StoreTransaction& tx) {
    tx.AddOwedPoints(p.playerId, "save-1", 7, 0);
    tx.AddToStatistic(p.playerId, "MultiplayerPoints", 7, 1000, 0);
  });
  auto claim = [&](const std::string& key, int points) {
    return p.client.Post("/api/v1/functions/UpdateStatistic", {{"position", points}}, {{"Idempotency-Key", key}});
  };
  // A report of 0 would add nothing, but it is refused too: once the transition is over, the
  // amount no longer matters.
  for (int points : {0, 5}) {
    const auto refused = claim("save-2", points);
    EXPECT_EQ(refused.status, 410) << points;
    EXPECT_EQ(refused.ErrorCode(), "owed_points_closed");
  }
  EXPECT_EQ(claim("save-1", 7).Json()["result"]["value"], 7);
  // The refused key was not kept: it is refused again, not answered from a store.
  EXPECT_EQ(claim("save-2", 5).status, 410);
  EXPECT_EQ(p.client.Get("/api/v1/statistics?names=MultiplayerPoints").Json()[0]["value"], 7);
}

// Every player's client reads the board in 32-bit integers: no total may pass that.
TEST(ApiLimitTest, PointsStopAtTheLimitEveryClientCanRead) {
  ApiSettings settings = TestServer::NoLimits();
  // A low limit makes the edge easy to reach: 60 + 41 = 101 is refused, 60 + 40 = 100 is accepted,
  // and then not even 1 more fits.
  settings.maxStatistic = 100;
  TestServer server("sqlite", settings);
  auto p = server.Login("d");
  int keys = 0;
  auto add = [&](int points) {
    return p.client.Post("/api/v1/functions/UpdateStatistic", {{"position", points}},
                         {{"Idempotency-Key", "owed-" + std::to_string(++keys)}});
  };
  EXPECT_EQ(add(60).Json()["result"]["value"], 60);
  const auto refused = add(41);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.ErrorCode(), "statistic_limit");
  EXPECT_NE(refused.body.find("100"), std::string::npos) << refused.body;
  // The refused 41 was neither added nor cut down to fit, or this would not land on exactly 100.
  EXPECT_EQ(add(40).Json()["result"]["value"], 100);
  EXPECT_EQ(add(1).status, 422);
  EXPECT_EQ(p.client.Get("/api/v1/leaderboards/MultiplayerPoints").Json()[0]["value"], 100);
}

TEST(ApiRateLimitTest, TooManyRequestsGetA429WithRetryAfter) {
  // One request every ten seconds: the second one in a row is always over the limit.
  ApiSettings settings;
  settings.ratePerTicket = 0.1;
  // Zero turns this limit off. Both players connect from the same machine, so a limit by address
  // would hit the second one too.
  settings.ratePerAddress = 0;
  TestServer server("sqlite", settings);
  auto p = server.Login("d");
  EXPECT_EQ(p.client.Get("/api/v1/profile").status, 200);
  auto limited = p.client.Get("/api/v1/profile");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.ErrorCode(), "rate_limited");
  // At 0.1 requests a second the next one is allowed after 1 / 0.1 = 10 seconds.
  EXPECT_EQ(limited.Header("retry-after"), "10");
  auto other = server.Login("other");  // a different ticket has its own budget
  EXPECT_EQ(other.client.Get("/api/v1/profile").status, 200);

  settings.ratePerTicket = 0;
  settings.ratePerAddress = 0.1;
  // The settings are handed over when a server is built, so the changed ones need a second server.
  TestServer byAddress("sqlite", settings);
  auto client = byAddress.Client();
  std::vector<int> statuses;
  for (int i = 0; i < 2; ++i)
    statuses.push_back(client.Post("/api/v1/login/device", {{"deviceId", "x"}, {"createAccount", true}}).status);
  // The same login is sent twice. Without a ticket the address is what gets counted, so the second
  // is over the limit.
  EXPECT_EQ(statuses, (std::vector<int>{200, 429}));
  EXPECT_EQ(client.Get("/healthz").status, 200);  // probes are never limited
}

}  // namespace
}  // namespace SnapOpen::server

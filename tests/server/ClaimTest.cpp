// What the server pays on its own records: the daily calendar, the reward event's
// prizes, and the budgets of stars and level counters reported from play. Run on the
// API with a clock the test moves, and the real budgets of the title data.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

#include "app/ServerApp.h"
#include "server/support/ApiHarness.h"
#include "server/support/TestHttpClient.h"

namespace SnapOpen::server {
namespace {

using json = nlohmann::json;

// Each test acts as a player calling the HTTP API, then checks the reply against the stars and
// items read back from the inventory. Claims logs one device in and wraps the calls, and ClaimTest
// inherits it so that test bodies can use the helpers directly. The harness clock is moved by
// Advance, so the literal dates and the elapsed play time behind each budget depend on the Advance
// calls made before them. The last test uses a ServerApp instead, with the system clock shifted by
// a file.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kDay = 24 * 60 * kMinute;
// The harness starts at 2027-01-15 08:00 UTC.
constexpr const char* kToday = "2027-01-15";

ApiSettings Budgets() {
  ApiSettings settings;
  settings.ratePerTicket = settings.ratePerAddress = 0;
  // The longest jump in these tests is 40 days, well inside the 90.
  settings.sessionIdleSeconds = 90 * 24 * 3600;  // the test walks weeks on one ticket
  return settings;
}

// One player on a fresh store.
struct Claims {
  ApiHarness api{Budgets()};
  std::string player, ticket;

  // Both values are strings, so swapping them would still compile and send the player id as the
  // ticket.
  Claims() { std::tie(player, ticket) = api.Login("device"); }

  // Returns the raw response so that refusals can be examined; Result is the variant for calls
  // that must succeed.
  HttpResponse Function(const std::string& name, const json& args, const std::string& key = "") {
    return api.Call("POST", "/api/v1/functions/" + name, args.dump(), ticket, key);
  }
  // Uses EXPECT because ASSERT cannot return from a function that has a result. After a refusal
  // the test therefore goes on, with a null value if the body has no "result".
  json Result(const std::string& name, const json& args) {
    const auto r = Function(name, args);
    EXPECT_EQ(r.status, 200) << name << " " << args.dump() << ": " << r.body;
    return json::parse(r.body).value("result", json());
  }
  std::int64_t Stars() {
    return json::parse(api.Call("GET", "/api/v1/inventory", "", ticket).body)["currencies"]["SR"];
  }
  std::vector<std::string> ItemIds() {
    std::vector<std::string> ids;
    // The parsed document needs a name: looping over a member of a temporary would leave the loop
    // reading freed memory.
    const auto inventory = json::parse(api.Call("GET", "/api/v1/inventory", "", ticket).body);
    for (const auto& item : inventory["items"]) ids.push_back(item["itemId"]);
    return ids;
  }
  // The levels travel as JSON text inside JSON: {10, 1, 1, 1, 1} becomes the string
  // {"values":[10,1,1,1,1]} under currentLevels. StoredLevels therefore parses twice.
  HttpResponse SaveLevels(const std::vector<int>& levels) {
    return api.Call("PATCH", "/api/v1/user-data",
                    json{{"data", {{"currentLevels", json{{"values", levels}}.dump()}}}}.dump(), ticket);
  }
  std::vector<int> StoredLevels() {
    const auto data = json::parse(api.Call("GET", "/api/v1/user-data", "", ticket).body);
    return json::parse(data["currentLevels"]["value"].get<std::string>())["values"].get<std::vector<int>>();
  }
  // Rewards count from zero, so Day(0, ...) asks for the first one and Day(4, ...) for the hat.
  static json Day(int reward, const std::string& date) { return {{"reward", reward}, {"date", date}}; }
  static json Prize(int milestone, int pick, int prize, int mode = 0) {
    return {{"mode", mode}, {"milestone", milestone}, {"pick", pick}, {"prize", prize}};
  }
};

// GoogleTest builds a new fixture for each test, so no balance, calendar or clock position carries
// over.
class ClaimTest : public ::testing::Test, public Claims {};

TEST_F(ClaimTest, RefusesClaimsTheRecordsDoNotBearOut) {
  struct Case {
    const char* what;
    // Prepares the case on the player it is given; nullptr makes an empty function, which the loop
    // skips.
    std::function<void(Claims&)> before;
    const char* function;
    json args;
    int status;
    const char* code;
  };
  // Thirty days of elapsed time let level 10 be stored, which opens milestones 5 and 10. A failed
  // ASSERT leaves only this lambda, not the test.
  const auto played = [](Claims& t) {
    t.api.Advance(30 * kDay);
    ASSERT_EQ(t.SaveLevels({10, 1, 1, 1, 1}).status, 200);
  };
  const Case cases[] = {
      {"the same day twice", [](Claims& t) { t.Result("ClaimDailyReward", Day(0, kToday)); }, "ClaimDailyReward",
       Day(1, kToday), 422, "day_already_claimed"},
      {"the same reward twice", [](Claims& t) { t.Result("ClaimDailyReward", Day(0, "2027-01-14")); },
       "ClaimDailyReward", Day(0, kToday), 422, "day_already_claimed"},
      {"a date two days ahead", nullptr, "ClaimDailyReward", Day(0, "2027-01-17"), 422, "date_ahead"},
      {"a day that is not next", [](Claims& t) { t.Result("ClaimDailyReward", Day(0, "2027-01-14")); },
       "ClaimDailyReward", Day(2, kToday), 422, "calendar_out_of_step"},
      {"the hat day first on a new account", nullptr, "ClaimDailyReward", Day(4, kToday), 422, "calendar_ahead"},
      {"a milestone above the stored progress", nullptr, "ClaimRewardEvent", Prize(5, 0, 1), 409,
       "milestone_not_reached"},
      {"the same pick twice",
       [played](Claims& t) {
         played(t);
         // The refused claim repeats this milestone and pick but asks for prize 2, so changing the
         // prize does not free a used pick.
         t.Result("ClaimRewardEvent", Prize(10, 0, 1));
       },
       "ClaimRewardEvent", Prize(10, 0, 2), 422, "prize_already_claimed"},
      {"a second hat from one event",
       [played](Claims& t) {
         played(t);
         // The refused claim uses pick 1, which is still free, so it is the hat already won that
         // rules out prize 5.
         t.Result("ClaimRewardEvent", Prize(5, 0, 5));
       },
       "ClaimRewardEvent", Prize(5, 1, 5), 422, "prize_not_in_pool"},
      {"the hat without a claim", nullptr, "WinRandomHat", json{{"itemId", "RandomHat"}}, 400, "bad_request"},
      {"a hat id in GrantHats", nullptr, "GrantHats", json{{"itemIds", {"rocket_hat"}}}, 403, "operators_only"},
  };
  for (const auto& c : cases) {
    // Every case gets its own server and clock, since an earlier claim would change what the next
    // one is refused for.
    Claims t;
    if (c.before) c.before(t);
    // Read after the preparation, which may itself pay, so the comparison covers the refused call
    // alone.
    const auto stars = t.Stars();
    const auto items = t.ItemIds().size();
    const auto r = t.Function(c.function, c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(json::parse(r.body)["error"]["code"], c.code) << c.what;
    EXPECT_EQ(t.Stars(), stars) << c.what << " paid stars";
    EXPECT_EQ(t.ItemIds().size(), items) << c.what << " granted an item";
    // A malformed request answered with 400 is left out of this check; the 403 and the other
    // refusals must be on record.
    if (c.status != 400) {
      const auto kept = t.api.GetStore().Read([&](StoreTransaction& tx) { return tx.ClaimRefusals(t.player, 5); });
      ASSERT_FALSE(kept.empty()) << c.what << " was not kept for operators";
      EXPECT_EQ(kept[0].kind, c.code);
      EXPECT_FALSE(kept[0].deferred);
    }
  }
}

// Sends 60 reports of 5,000 stars one second apart. Each reply splits its report into a paid and a
// deferred part, and the two totals must add up to the 300,000 reported.
TEST_F(ClaimTest, AScriptsReportsOnANewAccountWaitAndTheRefusalsAreCounted) {
  std::int64_t paid = 0, deferred = 0;
  for (int i = 0; i < 60; ++i) {
    api.Advance(1000);
    const auto r = Result("UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 5000}});
    paid += r["paid"].get<std::int64_t>();
    deferred += r["deferred"].get<std::int64_t>();
    if (r["deferred"] > 0) {
      EXPECT_GT(r["retryAfterSeconds"], 0);
    }
  }
  EXPECT_EQ(paid + deferred, 300000);
  EXPECT_EQ(Stars(), paid);
  EXPECT_LT(paid, 10000) << "a minute of the fastest play pays a few thousand stars at most";
  EXPECT_GT(paid, 0);
  const auto suspects = api.GetStore().Read([](StoreTransaction& tx) { return tx.Suspects(0, 10); });
  EXPECT_TRUE(suspects.empty()) << "a report over the budget waits; it is not a refusal";
  const auto metrics = api.Call("GET", "/metrics").body;
  // The pattern stops before the number, so it asks only that the counter is present, not for its
  // value.
  EXPECT_NE(metrics.find("snapopen_claim_refusals_total{kind=\"deferred_SR\"} "), std::string::npos);

  // A refused claim makes the player a suspect, counted by kind.
  Function("ClaimDailyReward", Day(0, "2027-02-01"));
  // The claimed date is 17 days past the server's. The count of one also shows that the deferred
  // reports before it were not added.
  const auto after = api.GetStore().Read([](StoreTransaction& tx) { return tx.Suspects(0, 10); });
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].refused, 1);
  EXPECT_NE(api.Call("GET", "/metrics").body.find("snapopen_claim_refusals_total{kind=\"date_ahead\"} 1"),
            std::string::npos);
}

TEST_F(ClaimTest, AWeekOfflineThenOneLoginPaysEverythingOwed) {
  // Collected offline on five days in a row, a week ago; sent in order today.
  api.Advance(12 * kDay);
  std::int64_t expected = 0;
  const char* dates[] = {"2027-01-20", "2027-01-21", "2027-01-22", "2027-01-23", "2027-01-24"};
  const int stars[] = {750, 100, 100, 250};
  for (int day = 0; day < 5; ++day) {
    const auto r = Result("ClaimDailyReward", Day(day, dates[day]));
    // The fifth day pays a hat instead of stars; the guard also keeps the index inside the
    // four-entry array. The sum comes to 1,200.
    if (day < 4) expected += stars[day];
    EXPECT_EQ(r["nextReward"], day + 1);
  }
  EXPECT_EQ(ItemIds(), std::vector<std::string>{"rocket_hat"});
  // A week of honest play's stars, in reports of 5,000.
  for (int i = 0; i < 10; ++i) {
    const auto r = Result("UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", 5000}});
    // Twelve days have passed since the login, so 50,000 stars fit the budget that a minute-old
    // account exceeds.
    EXPECT_EQ(r["deferred"], 0);
  }
  EXPECT_EQ(Stars(), expected + 50000);
  // The calendar is done: a sixth day pays nothing.
  EXPECT_EQ(Function("ClaimDailyReward", Day(4, "2027-01-27")).status, 422);
}

// The clock goes from 08:00 to 00:30 on the 16th, so the first date is one day behind the server
// and the second one day ahead. Two days ahead is refused in the table above.
TEST_F(ClaimTest, LocalDatesAroundMidnightPay) {
  // Collected at 23:59 on the 15th, sent after midnight UTC.
  api.Advance(16 * 60 * kMinute + 30 * kMinute);
  EXPECT_EQ(Result("ClaimDailyReward", Day(0, kToday))["stars"], 750);
  // A player east of UTC is already on the 17th while the server is on the 16th.
  EXPECT_EQ(Result("ClaimDailyReward", Day(1, "2027-01-17"))["stars"], 100);
}

TEST_F(ClaimTest, AnExistingCalendarIsSeededFromTheSave) {
  // January 15 plus 40 days is February 24, the date claimed below.
  api.Advance(40 * kDay);
  // The save says day 3 was collected on the 20th of February: day 4 is due.
  const auto r = Result("ClaimDailyReward", {{"reward", 3}, {"date", "2027-02-24"}, {"lastDate", "2027-02-20"}});
  EXPECT_EQ(r["stars"], 250);
  // Reward 4 is next in line, but the 24th has already paid. The claim that follows passes with
  // the 25th, one day ahead of the unmoved clock.
  EXPECT_EQ(Function("ClaimDailyReward", Day(4, "2027-02-24")).status, 422);
  EXPECT_EQ(Result("ClaimDailyReward", Day(4, "2027-02-25"))["items"][0]["itemId"], "rocket_hat");
}

TEST_F(ClaimTest, LevelCountersRiseNoFasterThanPlayAndMilestonesReachedOfflinePay) {
  // Seconds after the account is made, level 200 cannot have been reached.
  api.Advance(5000);
  ASSERT_EQ(SaveLevels({200, 1, 1, 1, 1}).status, 200);
  // The save answers 200 even though the counter is held back, so the limit shows only when the
  // value is read again.
  const int held = StoredLevels()[0];
  EXPECT_GT(held, 1);
  EXPECT_LT(held, 40);
  // Milestone 50 lies between the held level and the reported 200, so the refusal shows that
  // claims are checked against the stored value.
  EXPECT_EQ(Function("ClaimRewardEvent", Prize(50, 0, 1)).status, 409);

  // Played offline for a day: the progress is saved and the event's three picks pay.
  api.Advance(kDay);
  ASSERT_EQ(SaveLevels({12, 7, 1, 1, 30}).status, 200);
  EXPECT_EQ(StoredLevels(), (std::vector<int>{12, 7, 1, 1, 30}));
  const auto stars = Stars();
  EXPECT_EQ(Result("ClaimRewardEvent", Prize(10, 0, 4))["stars"], 40);
  EXPECT_EQ(Result("ClaimRewardEvent", Prize(10, 1, 2))["stars"], 10);
  const auto hat = Result("WinRandomHat", {{"mode", 0}, {"milestone", 10}, {"pick", 2}});
  // ASSERT, because the next line indexes into the list.
  ASSERT_EQ(hat["items"].size(), 2u);
  EXPECT_EQ(hat["items"][0]["itemId"], "RandomHat");
  // 40 and 10 from the two prizes; the hat pick adds no stars.
  EXPECT_EQ(Stars(), stars + 50);
  EXPECT_EQ(Result("ClaimRewardEvent", Prize(5, 0, 3, 1))["stars"], 20);
  // The fifth counter holds 30, well above milestone 5, so the refusal comes from the mode and not
  // from missing progress.
  EXPECT_EQ(Function("ClaimRewardEvent", Prize(5, 0, 1, 4)).status, 400) << "Endless has no reward event";
}

TEST_F(ClaimTest, AReplayedClaimAnswersAsFirstAndPaysOnce) {
  const auto first = Function("ClaimDailyReward", Day(0, kToday), "claim-key");
  // Without the shared key this second claim would get 422 day_already_claimed, as in the table
  // above.
  const auto again = Function("ClaimDailyReward", Day(0, kToday), "claim-key");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(Stars(), 750);
}

// Whole-program runs walk the server through days with a clock file; a server not
// started for tests refuses it.
TEST(TestClockTest, MovesTheServersDateOnlyWhenTesting) {
  TestDatabase database("sqlite");
  const auto file = database.Folder() / "clock";
  // The temporary stream closes at the end of the statement, so the 172,800 seconds are on disk
  // before a server starts.
  std::ofstream(file) << 2 * 24 * 3600;
  ServerConfig config;
  config.listen = "127.0.0.1:0";
  config.db = database.Url();
  config.assetsDir = SNAPOPEN_SERVER_ASSETS;
  config.testClockFile = file.string();
  config.api.ratePerTicket = config.api.ratePerAddress = 0;
  ServerApp refused;
  // The same configuration starts below once testing is set, so the clock file is what is refused
  // here.
  EXPECT_THROW(refused.Start(config), std::invalid_argument);

  config.testing = true;
  ServerApp app;
  // Start returns the port actually bound, needed because the configuration asks for port 0.
  TestHttpClient client("127.0.0.1", app.Start(config));
  const auto login = client.Post("/api/v1/login/device", {{"deviceId", "d"}, {"createAccount", true}}).Json();
  client.SetTicket(login["sessionTicket"]);
  // Two days past the real UTC date would be refused as date_ahead on an unshifted clock, so a 200
  // shows the file was applied. If midnight passes before the claim, the date is one day behind,
  // which still pays.
  const auto inTwoDays = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + std::chrono::days{2};
  const std::chrono::year_month_day date{inTwoDays};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  const auto claim = client.Post("/api/v1/functions/ClaimDailyReward", {{"reward", 0}, {"date", text}});
  EXPECT_EQ(claim.status, 200) << claim.body;
  app.Stop();
}

}  // namespace
}  // namespace SnapOpen::server

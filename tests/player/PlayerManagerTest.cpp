// The profile's load chain, offline fallback, saving and star, gem, hat and daily-reward
// bookkeeping, against the real backend in-process.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "lock/LockUtils.h"
#include "player/UnreportedGains.h"
#include "player/PlayerFixture.h"
#include "store/Store.h"

namespace SnapOpen::testing {
namespace {

using Levels = std::vector<int>;

// Runs the profile through launches, logins, server stops and saves, then compares what the player
// object holds with the local Prefs and the server's own store. Start() gives a test a fresh run
// and returns the status the load ended in; with false the tests here expect Offline. Requests are
// answered only as the engine is stepped, so a test waits with StepUntil or reads the server
// before it checks a result. dataDir stands for the device: keeping it keeps the account and the
// local copy, while changing it gives a new player. Statuses, lock tuning and the ledgers of
// unreported gains are static, so they outlive a single player object.
class PlayerManagerTest : public PlayerFixture {
 protected:
  void TearDown() override {
    // The stats are static and a login overwrites them from lockInfo, so without this reset one
    // test's tuning would reach the next test.
    LockUtils::stats = LockStats{};
    PlayerFixture::TearDown();
  }
  // Writes straight into the store, with no client call, so a running game learns of the change
  // only when it next reads the title data.
  void SetTitleData(const std::string& key, const std::string& value) {
    server->GetStore().Write([&](server::StoreTransaction& tx) { tx.SetTitleData(key, value, 0); });
  }
  // Goes through the client API, so a login must have succeeded first. The ASSERT leaves only this
  // helper on a timeout; the calling test runs on with the failure recorded.
  void WriteUserData(const std::map<std::string, std::string>& data) {
    bool done = false;
    BackendMethods::UpdateUserData(data, [&](const engine::UserData&) { done = true; });
    ASSERT_TRUE(StepUntil([&] { return done; }));
  }
};

TEST_F(PlayerManagerTest, ANewAccountStartsFromScratch) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_TRUE(BackendMethods::backendPlayerId);
  EXPECT_EQ(player->currentLevels.values, (Levels{1, 1, 1, 1, 1}));
  EXPECT_EQ(player->displayStars, 0);
  EXPECT_EQ(player->currentBattleLock, 0);
  // A new account still owns one hat, which the hat lists in the later tests therefore include.
  EXPECT_EQ(HatIds(), std::vector<std::string>{"classic_hat"});
  EXPECT_FALSE(player->playerName);
  EXPECT_TRUE(player->showIntroTutorial);
  EXPECT_TRUE(player->showHatTutorial);
  EXPECT_EQ(starText->text, "0");
  // The local copy is written; the backend's user data waits for a save while Connected.
  EXPECT_EQ(Prefs().GetString("currentLevels"), R"({"values":[1,1,1,1,1]})");
  EXPECT_EQ(Prefs().GetInt("showHatTutorial"), 1);
  EXPECT_TRUE(UserData().empty());
  // Every local flag read got its default.
  EXPECT_EQ(Prefs().GetInt("showTutorial"), 1);
  EXPECT_EQ(Prefs().GetString("preferredRegion"), "us");
  EXPECT_EQ(Prefs().GetString("currentHat"), "classic_hat");
  // The fallback of 9 tells a stored -1 from a missing key. -1 means that no reward has been paid
  // yet, so the first one due is number 0.
  EXPECT_EQ(Prefs().GetInt("dailyRewardNum", 9), -1);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayerManagerTest, AReturningAccountReadsItsUserDataAndTheLockTuning) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> userData;
    Levels levels;
    int battleLock;
  };
  // The two keys are present or absent independently, which shows that a missing one falls back to
  // its own default without disturbing the other.
  const Case cases[] = {
      {"both", {{"currentLevels", R"({"values":[3,2,1,1,40]})"}, {"currentBattleLock", "2"}}, {3, 2, 1, 1, 40}, 2},
      {"no level counters", {{"currentBattleLock", "4"}}, {1, 1, 1, 1, 1}, 4},
      {"no battle lock", {{"currentLevels", R"({"values":[5,1,1,1,1]})"}}, {5, 1, 1, 1, 1}, 0},
      {"neither", {}, {1, 1, 1, 1, 1}, 0},
  };
  SetTitleData("lockInfo", R"({"baseSpeed": 9.5})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dataDir = dir / c.name;  // a device of its own
    // The first start only creates the account and gives it data; the second start below is the
    // one under test.
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    if (!c.userData.empty()) WriteUserData(c.userData);
    // The name is stored in upper case, including the non-ASCII ë, and changes only once the
    // backend has answered, hence the wait before the restart.
    player->UpdatePlayerName("zoë");
    ASSERT_TRUE(StepUntil([&] { return player->playerName == "ZOË"; }));

    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    EXPECT_EQ(player->currentLevels.values, c.levels);
    EXPECT_EQ(player->currentBattleLock, c.battleLock);
    EXPECT_EQ(player->playerName, "ZOË");
    EXPECT_FALSE(player->showIntroTutorial);
    EXPECT_FLOAT_EQ(LockUtils::stats.baseSpeed, 9.5f);
    // lockInfo names only baseSpeed, so a field it leaves out must keep its built-in default.
    EXPECT_FLOAT_EQ(LockUtils::stats.checkBuffer, LockStats{}.checkBuffer);
    EXPECT_TRUE(player->titleData.contains("currentBattlePass"));
  }
}

TEST_F(PlayerManagerTest, TheInventoryLoadAppliesHatLevelsSkipsOwnedHatsAndSorts) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  GrantHats({"wizard_hat", "top_hat", "pirate_hat", "halo_hat", "classic_hat", "chef_hat"});
  // 200 gems pay for exactly the two purchases below, 150 + 50.
  Function("UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", 200}});
  Function("BuyGemHat", {{"hatId", "astronaut_hat"}, {"hatLevel", 3}, {"price", 150}});  // Rare in the catalogue
  Function("BuyGemHat", {{"hatId", "pirate_hat"}, {"hatLevel", 2}, {"price", 50}});      // owned at level 1

  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  const std::vector<std::string> sorted{"chef_hat",      "classic_hat", "top_hat",  // Basic, by name
                                        "pirate_hat",    "wizard_hat",             // Rare
                                        "astronaut_hat", "halo_hat"};              // Gold
  EXPECT_EQ(HatIds(), sorted);
  // Rare in the catalogue but bought at level 3, so the level from the inventory raises it to Gold
  // and moves it into the last group.
  EXPECT_EQ(hats->GetHatItem("astronaut_hat").rarity, ItemRarity::Gold);
  EXPECT_EQ(hats->GetHatItem("pirate_hat").rarity, ItemRarity::Rare) << "the higher level of two copies holds";

  // A retry adds nothing twice; the local rocket flag adds its hat once.
  Prefs().SetInt("rocketHat", 1);
  for (int retry = 0; retry < 2; ++retry) {
    // Initialize runs again on the same player, whose hat list is already filled; this is where
    // duplicates would appear if owned hats were not skipped.
    player->Initialize();
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
  }
  std::vector<std::string> withRocket = sorted;
  // Index 2 comes after chef_hat and classic_hat, within the Basic group. The sort goes by rarity
  // first and then by display name.
  withRocket.insert(withRocket.begin() + 2, "rocket_hat");  // "Rocket" sorts before "Top Hat"
  EXPECT_EQ(HatIds(), withRocket);
}

TEST_F(PlayerManagerTest, AHatOwnedAndWornUnderItsFormerIdIsKept) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  const std::string playerId = *BackendMethods::backendPlayerId;
  // The item is granted in the store directly under the former id, giving the account the state an
  // older build would have left.
  server->GetStore().Write([&](server::StoreTransaction& tx) {
    tx.GrantItem(playerId, {"old-crown", "golden_crown_hat", "Hat", {}, 1});
  });
  player->UpdatePlayerHat("golden_crown_hat");  // as an older build stored it

  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(HatIds(), (std::vector<std::string>{"classic_hat", "goldencrown_hat"}));
  // Looks the worn hat up instead of comparing currentHat itself, so the check holds whether the
  // stored id was rewritten or is translated on lookup.
  EXPECT_EQ(hats->GetHatItem(player->currentHat).id, "goldencrown_hat");
}

TEST_F(PlayerManagerTest, WithTheServerDownItPlaysFromTheLastSaveAndARetryConnects) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdateHighScore(GameMode::Memory, 6);
  player->AddStars(25);
  player->currentBattleLock = 3;
  player->SaveToBackend();
  // The result is unused: the round trip gives the save time to reach the server before it is
  // stopped.
  Inventory();
  // The server must come back on the same port, because the running client goes on using the
  // address it started with.
  const std::uint16_t address = port;
  StopServer();

  const auto errorsBefore = Errors().size();
  ASSERT_EQ(Start(), ConnectionStatus::Offline);
  EXPECT_EQ(player->playerName, "offline");
  // Memory is the third counter, so the saved 6 shows up at index 2.
  EXPECT_EQ(player->currentLevels.values, (Levels{1, 1, 6, 1, 1}));
  EXPECT_EQ(player->currentBattleLock, 3);
  EXPECT_EQ(player->displayStars, 25);
  EXPECT_EQ(starText->text, "25");
  EXPECT_EQ(Errors().size(), errorsBefore) << "a failed login is not an error to show";

  StartServer(address);
  player->Initialize();
  // Initialize puts the status back to Off before it returns. The wait below relies on this:
  // otherwise it would end at once on the old Offline.
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Off);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status != ConnectionStatus::Off; }));
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Connected);
  // "offline" was only a placeholder; this account never chose a name, so connecting clears it
  // again.
  EXPECT_FALSE(player->playerName);
  EXPECT_EQ(player->currentLevels.values, (Levels{1, 1, 6, 1, 1}));
  EXPECT_EQ(player->displayStars, 25);
}

// The device id is the key to the account: a damaged or lost copy of it must not
// strand the player's stars and hats on the server.
TEST_F(PlayerManagerTest, ADamagedOrLostDeviceIdStillLogsInToTheSameAccount) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->AddStars(40);
  // Reading the balance back proves that the server has the 40 stars before the device id is
  // damaged.
  ASSERT_EQ(Inventory().currencies.at("SR"), 40);
  const auto account = BackendMethods::backendPlayerId;

  for (const char* damage : {"garbled", "gone"}) {
    // The running game is destroyed first, so the file is changed between two runs and the next
    // start has to read it from disk.
    engine.reset();
    if (std::string(damage) == "gone")
      std::filesystem::remove(dataDir / "device-id");
    else
      std::ofstream(dataDir / "device-id") << "0123456789abcdef-garbled";
    ASSERT_EQ(Start(), ConnectionStatus::Connected) << damage;
    EXPECT_EQ(BackendMethods::backendPlayerId, account) << damage;
    // The intro tutorial shows for a new account, so false here is a second sign, beside the
    // player id, that the old account was found.
    EXPECT_FALSE(player->showIntroTutorial) << damage << ": a new account was made";
    EXPECT_EQ(player->displayStars, 40) << damage;
  }
}

TEST_F(PlayerManagerTest, StarGainsAreCountedUpAndReportedAndSpendsAreNot) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->AddStars(30);
  // The balance changes at once while the text lags behind it, so game logic must read
  // displayStars and not the label.
  EXPECT_EQ(player->displayStars, 30);
  engine->Advance(PlayerManager::kStarCountSeconds / 2);
  const int midway = std::stoi(starText->text);
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 30);
  // Half the count has already run; another full duration takes it safely past the end, where the
  // text must land on exactly 30.
  engine->Advance(PlayerManager::kStarCountSeconds);
  EXPECT_EQ(starText->text, "30");
  EXPECT_EQ(Inventory().currencies.at("SR"), 30);

  // A spend skips the count-up: the text is right without advancing the engine. Nothing is sent
  // either, so the server stays at 30 while the player shows 20.
  player->AddStars(-10);
  EXPECT_EQ(player->displayStars, 20);
  EXPECT_EQ(starText->text, "20");
  player->AddStars(0);
  EXPECT_EQ(player->displayStars, 20);
  EXPECT_EQ(Inventory().currencies.at("SR"), 30);
}

TEST_F(PlayerManagerTest, EveryChangeToTheStarsIsStoredAtOnce) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  // A won round: the level is saved first, its stars are paid after.
  player->UpdateHighScore(GameMode::Classic, 2);
  // The stars come after the level's save, so they need a store of their own; relying on that
  // earlier save would leave the local copy 30 short.
  player->AddStars(30);
  EXPECT_EQ(Prefs().GetInt("displayStars"), 30);
  player->AddStars(-10);
  EXPECT_EQ(Prefs().GetInt("displayStars"), 20);
  EXPECT_EQ(Inventory().currencies.at("SR"), 30);

  StopServer();
  ASSERT_EQ(Start(), ConnectionStatus::Offline);
  EXPECT_EQ(player->displayStars, 20);
  player->AddStars(9);
  EXPECT_EQ(Prefs().GetInt("displayStars"), 29);
  // The window regains focus (a retry of the load), then the game starts again offline.
  player->Initialize();
  ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Offline; }));
  EXPECT_EQ(player->displayStars, 29);
  engine->Advance(PlayerManager::kStarCountSeconds);
  EXPECT_EQ(starText->text, "29");
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  EXPECT_EQ(player->displayStars, 29);
}

TEST_F(PlayerManagerTest, AFailedReportOfStarsGemsOrPointsIsKeptAndSentAtTheNextChanceExactlyOnce) {
  int reported = 0;  // answers heard by those who added points
  // Reads the points total from the server. No statistic yet counts as 0, and an answer that never
  // comes gives -1, which matches no expected total.
  auto points = [&] {
    std::optional<int> total;
    BackendMethods::GetPlayerStatistics([&](const std::vector<engine::StatisticValue>& s) {
      total = s.empty() ? 0 : s.front().value;
    });
    EXPECT_TRUE(StepUntil([&] { return total.has_value(); }));
    return total.value_or(-1);
  };
  struct Gain {
    const char* name;
    // Refers to the shared ledger itself, so Unreported() below sees each change the player makes
    // to it.
    const UnreportedGains& owed;
    std::function<void(int)> add;
    int PlayerManager::*shown;  // the balance the header shows; none for points
    std::function<int()> onServer;
  };
  const Gain gains[] = {
      {"stars", UnreportedGains::Stars(), [&](int n) { player->AddStars(n); }, &PlayerManager::displayStars,
       [&] { return Inventory().currencies.at("SR"); }},
      {"gems", UnreportedGains::Gems(), [&](int n) { player->AddGems(n); }, &PlayerManager::displayGems,
       [&] { return Inventory().currencies.at("GM"); }},
      {"points", UnreportedGains::Points(),
       [&](int n) { player->AddMultiplayerPoints(n, [&](const auto&) { ++reported; }); }, nullptr, points},
  };
  for (const Gain& c : gains) {
    SCOPED_TRACE(c.name);
    // A separate device per kind of gain means a separate account, so each round starts its totals
    // from 0.
    dataDir = dir / c.name;
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    auto shown = [&] { return c.shown ? player->*c.shown : 0; };
    c.add(3);
    EXPECT_EQ(c.onServer(), 3);
    // Confirmed only when its whole answer is in (points read the total back after it).
    ASSERT_TRUE(StepUntil([&] { return c.owed.Unreported() == 0; }));
    const std::uint16_t address = port;

    // The server dies mid-run: the first failed report takes the game offline, and
    // what is owed is kept.
    StopServer();
    // Traced by numbers: 3 are already paid, 7 fail and take the game offline, and 5 are added
    // while offline. So 12 are owed and the header shows 3 + 12 = 15.
    c.add(7);
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Offline; }));
    c.add(5);
    engine->Advance(PlayerManager::kAutoSaveSeconds + 0.5f);  // a save offline sends nothing
    EXPECT_EQ(c.owed.Unreported(), 12);
    if (c.shown) {
      EXPECT_EQ(shown(), 15);
    }

    // Back within the run: the next login sends what was kept.
    StartServer(address);
    player->TryConnect();
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Connected; }));
    ASSERT_TRUE(StepUntil([&] { return c.owed.Unreported() == 0; }));
    // 15 and no more: a report that was repeated after the failure must not be counted twice.
    EXPECT_EQ(c.onServer(), 15);

    // Dead again, and back only at the next start.
    StopServer();
    c.add(6);
    // These frames let the report fail, so that the 6 are still owed when this run is replaced by
    // a new one.
    Step(30);
    EXPECT_EQ(c.owed.Unreported(), 6);
    StartServer(address);
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    if (c.shown) {
      // The server's 15 plus the 6 still owed. The sum is expected before the report is confirmed,
      // so a player never sees the balance dip after a login.
      EXPECT_EQ(shown(), 21);
    }
    ASSERT_TRUE(StepUntil([&] { return c.owed.Unreported() == 0; }));
    EXPECT_EQ(c.onServer(), 21);
    // A further start with nothing owed must leave the total alone; adding the 6 a second time
    // would show 27.
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    if (c.shown) {
      EXPECT_EQ(shown(), 21);
    }
    EXPECT_EQ(c.onServer(), 21);

    // A report the server refuses as such is dropped with a warning; the next goes on.
    Prefs().SetString(c.owed.key(), R"({"earned": 4, "report": {"key": "refused", "amount": 999999}})");
    Launch();
    player->Initialize();
    ASSERT_TRUE(StepUntil([&] { return c.owed.Unreported() == 0; }));
    EXPECT_EQ(c.onServer(), 25);
    bool warned = false;
    // The payload is a view that need not end in a null character, so it is searched by its
    // explicit length.
    for (const auto& message : logSink->last_raw())
      warned |= message.level == spdlog::level::warn &&
                std::string_view(message.payload.data(), message.payload.size()).find("dropped") != std::string_view::npos;
    EXPECT_TRUE(warned);
  }
  // Each gain of the first run was heard of once its report went through: 3, then 7
  // and 5 together; 6 was added in a run that ended before it could be sent.
  EXPECT_EQ(reported, 3);
}

TEST_F(PlayerManagerTest, AnExpiredSessionIsRenewedUnseen) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdateHighScore(GameMode::Classic, 3);
  Inventory();
  // With the largest possible time as the limit, no session is recent enough to survive. The
  // client is not told and finds out from its next call.
  server->GetStore().Write([](server::StoreTransaction& tx) {
    tx.DeleteSessionsIdleSince(std::numeric_limits<std::int64_t>::max());
  });
  const auto errorsBefore = Errors().size();
  // Two different calls meet the dead session one after the other; both must get through with
  // their data intact.
  player->AddStars(6);
  player->UpdateHighScore(GameMode::Classic, 4);
  EXPECT_EQ(Inventory().currencies.at("SR"), 6);
  EXPECT_EQ(UserData().at("currentLevels").value, R"({"values":[4,1,1,1,1]})");
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 0);
  EXPECT_EQ(Errors().size(), errorsBefore);
  EXPECT_EQ(PlayerManager::status, ConnectionStatus::Connected);
}

TEST_F(PlayerManagerTest, AHighScoreSavesOnlyWhenItRises) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdateHighScore(GameMode::Classic, 7);
  EXPECT_EQ(Prefs().GetString("currentLevels"), R"({"values":[7,1,1,1,1]})");
  EXPECT_EQ(UserData().at("currentLevels").value, R"({"values":[7,1,1,1,1]})");

  // A marker no save would write: if either call below saved, it would be overwritten. An equal
  // score counts as no rise, just like a lower one.
  Prefs().SetString("currentLevels", "untouched");
  player->UpdateHighScore(GameMode::Classic, 7);
  player->UpdateHighScore(GameMode::Classic, 3);
  EXPECT_EQ(Prefs().GetString("currentLevels"), "untouched");
  EXPECT_EQ(player->currentLevels.values[0], 7);

  // Endless is the last of the five counters, so 120 lands at index 4 and the Classic 7 stays.
  player->UpdateHighScore(GameMode::Endless, 120);
  EXPECT_EQ(UserData().at("currentLevels").value, R"({"values":[7,1,1,1,120]})");
}

TEST_F(PlayerManagerTest, TheDailyRewardFallsDueAtTheFirstLocalMidnightAndIsUsedUpOnlyWhenPaid) {
  using namespace std::chrono;
  const local_days day{year{2024} / 3 / 14};
  local_seconds now{};
  std::vector<int> shown;
  bool pay = true;  // the calendar opens and pays what it is shown
  // Starts the game at a given local time. The clock and the listener belong to the new player
  // object, so they are attached after each Launch and before Initialize, when the date may first
  // be read.
  auto startAt = [&](local_seconds at) {
    now = at;
    Launch(false);
    player->clock = [&] { return now; };
    player->onShowCalendar.AddListener([&](int reward) {
      shown.push_back(reward);
      // Claiming inside the callback is what marks the reward as used; with pay false the
      // announcement alone leaves the stored number and day unchanged.
      if (pay) {
        EXPECT_TRUE(player->ClaimDailyReward(reward));
      }
    });
    player->Initialize();
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status == ConnectionStatus::Offline; }));
    player->CheckDate();
  };
  struct Visit {
    local_seconds at;
    int rewardNum;
    std::vector<int> shown;
  };
  // The calendar date decides, not 24 elapsed hours: 23:59 and then 00:01 pay twice. Missed days
  // are not made up, so the two-day gap before March 17 still brings a single reward. shown
  // accumulates over the visits.
  const Visit visits[] = {
      {day + 23h + 59min, 0, {0}},        // the first run hands out the first reward
      {day + 23h + 59min + 30s, 0, {0}},  // again the same day: nothing
      {day + days{1} + 1min, 1, {0, 1}},  // just past midnight: the next one
      {day + days{1} + 12h, 1, {0, 1}},    {day + days{3}, 2, {0, 1, 2}},        {day + days{4}, 3, {0, 1, 2, 3}},
      {day + days{5}, 4, {0, 1, 2, 3, 4}}, {day + days{40}, 4, {0, 1, 2, 3, 4}},  // all five handed out
  };
  for (const Visit& visit : visits) {
    startAt(visit.at);
    EXPECT_EQ(player->dailyRewardNum, visit.rewardNum);
    EXPECT_EQ(Prefs().GetInt("dailyRewardNum"), visit.rewardNum);
    EXPECT_EQ(shown, visit.shown);
  }
  // March 14 plus 5 days is the last payment; the visit on day 40 paid nothing and so left the
  // date alone.
  EXPECT_EQ(Prefs().GetString("lastDailyReward"), "2024-03-19");

  // Announced but never paid (no calendar yet): nothing is used up, and the same reward
  // is due at every start until it is paid.
  Prefs().SetInt("dailyRewardNum", 1);
  Prefs().SetString("lastDailyReward", "2024-03-20");
  pay = false;
  shown.clear();
  for (int start = 0; start < 2; ++start) startAt(local_days{year{2024} / 3 / 22});
  EXPECT_EQ(shown, (std::vector<int>{2, 2}));
  EXPECT_EQ(player->dailyRewardNum, 1);
  EXPECT_EQ(Prefs().GetInt("dailyRewardNum"), 1);
  EXPECT_EQ(Prefs().GetString("lastDailyReward"), "2024-03-20");
  // The refused claim must not use anything up, as the claim for 2 right after it still succeeds.
  EXPECT_FALSE(player->ClaimDailyReward(3)) << "only the reward due can be paid";
  EXPECT_TRUE(player->ClaimDailyReward(2));
  EXPECT_FALSE(player->ClaimDailyReward(2)) << "a reward is paid once";
  EXPECT_EQ(Prefs().GetInt("dailyRewardNum"), 2);

  // A day stored in another form (an older build's short date) counts as today.
  pay = true;
  Prefs().SetString("lastDailyReward", "3/14/2024");
  shown.clear();
  // March 23 is a day after the claim above, so a readable date of March 22 would make reward 3
  // due. The unreadable one is taken as today, and nothing is shown.
  startAt(day + days{9});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(player->lastDailyReward, day + days{9});
}

TEST_F(PlayerManagerTest, GemsComeFromTheBackendAndGainsAreReported) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(gemText->text, "0");
  // Credits the account on the server behind the player's back; the running game still shows 0, so
  // a new start is needed to read the 40.
  Function("UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", 40}});
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(player->displayGems, 40);
  EXPECT_EQ(gemText->text, "40");

  player->AddGems(10);
  EXPECT_EQ(gemText->text, "50");
  EXPECT_EQ(Inventory().currencies.at("GM"), 50);
  // A negative amount only corrects what is shown, 50 to 45. Reporting it too would charge the
  // player twice for one purchase.
  player->AddGems(-5);  // a battle-pass price, already charged by the purchase
  EXPECT_EQ(player->displayGems, 45);
  EXPECT_EQ(Inventory().currencies.at("GM"), 50);

  player->SaveToBackend();
  StopServer();
  ASSERT_EQ(Start(), ConnectionStatus::Offline);
  // Offline the balance comes from the local copy, hence 45 and not the server's 50.
  EXPECT_EQ(player->displayGems, 45);
  EXPECT_EQ(gemText->text, "45");
}

TEST_F(PlayerManagerTest, AFailureAfterTheLoginFallsBackOfflineAndShowsTheErrorOnce) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdateHighScore(GameMode::Classic, 4);
  Inventory();
  const std::uint16_t address = port;

  struct Case {
    const char* name;
    std::function<void()> breakIt;  // after the login was answered, before its handler runs
    const char* inError;
  };
  const Case cases[] = {
      {"no lock tuning", [&] { SetTitleData("lockInfo", "[]"); }, "lockInfo"},
      {"no match rules", [&] { SetTitleData("multiplayerInfo", "not json"); }, "multiplayerInfo"},
      {"the server goes away", [&] { StopServer(); }, "/api/v1/title-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!server) StartServer(address);
    // Each case breaks one of these values, so both are made valid again first; otherwise an
    // earlier case's error would show up in a later one.
    SetTitleData("lockInfo", R"({"baseSpeed": 3.5})");
    SetTitleData("multiplayerInfo", R"({"maxPlayersPerRoom": 10, "payouts": []})");
    Launch();
    player->Initialize();
    // Stopping at this point makes the login itself succeed while the requests after it meet the
    // broken server.
    ASSERT_TRUE(WaitForQueuedAnswer());  // the login's answer, its handler not yet run
    c.breakIt();
    const auto errorsBefore = Errors().size();
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status != ConnectionStatus::Off; }));
    EXPECT_EQ(PlayerManager::status, ConnectionStatus::Offline);
    EXPECT_EQ(player->playerName, "offline");
    EXPECT_EQ(player->currentLevels.values[0], 4);
    const auto errors = Errors();
    // Exactly one more: the fallback must neither hide the failure nor report it again from later
    // steps of the load.
    ASSERT_EQ(errors.size(), errorsBefore + 1);
    EXPECT_NE(errors.back().find(c.inError), std::string::npos) << errors.back();
  }
}

TEST_F(PlayerManagerTest, OfflineProgressIsKeptAndItsStarsReportedOnce) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdateHighScore(GameMode::Classic, 3);
  Inventory();
  const std::uint16_t address = port;
  StopServer();

  ASSERT_EQ(Start(), ConnectionStatus::Offline);
  player->UpdateHighScore(GameMode::Shifty, 9);
  player->AddStars(12);
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 12);

  StartServer(address);
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  // The server only knew Classic 3. The Shifty 9 reached offline must survive the login and then
  // be sent up, instead of being replaced by the older saved levels.
  EXPECT_EQ(player->currentLevels.values, (Levels{3, 9, 1, 1, 1}));
  EXPECT_EQ(player->displayStars, 12);
  EXPECT_EQ(Inventory().currencies.at("SR"), 12);
  EXPECT_EQ(UserData().at("currentLevels").value, R"({"values":[3,9,1,1,1]})");
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 0);

  // A second login must find the ledger empty; a gain left in it would raise both balances to 24.
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(player->displayStars, 12);
  EXPECT_EQ(Inventory().currencies.at("SR"), 12);
}

TEST_F(PlayerManagerTest, AnOfflineStarReportKeepsItsKeyUntilTheBackendHasIt) {
  // The launch supplies the Prefs that the ledger lives in. The profile is never loaded, so
  // nothing but this test takes reports from the ledger.
  Launch(false);
  UnreportedGains::Stars().Add(3000);
  UnreportedGains::Stars().Add(4000);
  // A negative amount is ignored, leaving 3000 + 4000 = 7000 owed.
  UnreportedGains::Stars().Add(-50);
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 7000);

  // Next freezes an amount under a key: at most the cap, here 5000 of the 7000. It still counts as
  // unreported until Done confirms it.
  const auto first = UnreportedGains::Stars().Next(5000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->amount, 5000);
  const auto repeat = UnreportedGains::Stars().Next(3);  // a smaller cap does not split a frozen report
  EXPECT_EQ(repeat->idempotencyKey, first->idempotencyKey) << "a repeat must reuse the key";
  EXPECT_EQ(repeat->amount, 5000);
  // A gain that arrives while a report is frozen joins the remainder, 2000 + 10, and leaves the
  // frozen 5000 as it was.
  UnreportedGains::Stars().Add(10);
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 7010);

  // The key has to match; the same amount under another key confirms nothing.
  UnreportedGains::Stars().Done({"some other key", 5000});
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 7010);
  UnreportedGains::Stars().Done(*first);
  const auto second = UnreportedGains::Stars().Next(5000);
  ASSERT_TRUE(second);
  // 7010 - 5000 = 2010, which fits under the cap and so goes out whole with a new key.
  EXPECT_EQ(second->amount, 2010);
  EXPECT_NE(second->idempotencyKey, first->idempotencyKey);
  UnreportedGains::Stars().Done(*second);
  EXPECT_FALSE(UnreportedGains::Stars().Next(5000));

  // An unreadable ledger counts as nothing owed, so damaged Prefs cannot stop the game from
  // starting.
  Prefs().SetString(UnreportedGains::Stars().key(), "{not json");
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 0);
  EXPECT_FALSE(UnreportedGains::Stars().Next(5000));
}

TEST_F(PlayerManagerTest, TheAutoSaveRunsOnceTheProfileIsConnected) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  // Changes the field directly, since UpdateHighScore would save by itself and hide whether the
  // timer did.
  player->currentLevels.values[0] = 4;
  engine->Advance(PlayerManager::kAutoSaveSeconds + 1);
  EXPECT_EQ(Prefs().GetString("currentLevels"), R"({"values":[1,1,1,1,1]})");

  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  // Two rounds show that the timer repeats and does not fire just once after the login.
  for (int level : {4, 5}) {
    player->currentLevels.values[0] = level;
    engine->Advance(PlayerManager::kAutoSaveSeconds + 0.5f);
    const std::string saved = R"({"values":[)" + std::to_string(level) + R"(,1,1,1,1]})";
    EXPECT_EQ(UserData().at("currentLevels").value, saved);
    EXPECT_EQ(Prefs().GetString("currentLevels"), saved);
  }
}

TEST_F(PlayerManagerTest, UpdateStatSetsOnlyStoredFieldsOfTheirOwnType) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  player->UpdateStat("showTutorial", false);
  player->UpdateStat("preferredRegion", "eu");
  player->UpdatePlayerHat("top_hat");
  EXPECT_FALSE(player->showTutorial);
  EXPECT_EQ(Prefs().GetInt("showTutorial", 9), 0);
  EXPECT_EQ(player->preferredRegion, "eu");
  EXPECT_EQ(Prefs().GetString("preferredRegion"), "eu");
  EXPECT_EQ(player->currentHat, "top_hat");
  EXPECT_EQ(Prefs().GetString("currentHat"), "top_hat");

  // The type must match the field exactly. The int 1 is not converted to true, and an update that
  // does not fit is ignored without changing the field or the Prefs.
  player->UpdateStat("showTutorial", 1);                    // an int for a bool field
  player->UpdateStat("preferredRegion", GameMode::Shifty);  // an enumeration
  player->UpdateStat("playerName", "someone");              // not a stored field
  EXPECT_FALSE(player->showTutorial);
  EXPECT_EQ(Prefs().GetInt("showTutorial", 9), 0);
  EXPECT_EQ(player->preferredRegion, "eu");
  EXPECT_EQ(player->playerName, "offline");
  EXPECT_FALSE(Prefs().HasKey("playerName"));
}

TEST_F(PlayerManagerTest, UpdateInventoryAddsCatalogueHatsAsTheyCome) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  player->UpdateInventory("top_hat");
  // Adding by id does not look for an owned copy, so the same hat appears twice; the skipping and
  // sorting belong to the inventory load.
  player->UpdateInventory("top_hat");
  engine::InventoryItem hat{"halo_hat", "1", "Hat", {{"hatLevel", "1"}}};
  engine::InventoryItem box{"RandomHat", "2", "Container", {}};
  // The container is not a hat in the catalogue and is passed over without stopping the hat behind
  // it. New hats go to the end of the list.
  player->UpdateInventory(std::vector<engine::InventoryItem>{box, hat});
  EXPECT_EQ(HatIds(), (std::vector<std::string>{"classic_hat", "top_hat", "top_hat", "halo_hat"}));
  EXPECT_EQ(hats->GetHatItem("halo_hat").rarity, ItemRarity::Gold);
}

TEST_F(PlayerManagerTest, ARefusedNameLeavesTheNameAndShowsWhy) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdatePlayerName("Ñandú Ωmega");
  // The name is empty until the backend accepts it, so having a value is the sign that the answer
  // came.
  ASSERT_TRUE(StepUntil([&] { return player->playerName.has_value(); }));
  EXPECT_EQ(player->playerName, "ÑANDÚ ΩMEGA");

  const auto errorsBefore = Errors().size();
  player->UpdatePlayerName(std::string(40, 'x'));
  // A refusal leaves the name untouched, which gives nothing to wait for there; the new error
  // message is the only signal that the answer has arrived.
  ASSERT_TRUE(StepUntil([&] { return Errors().size() > errorsBefore; }));
  EXPECT_EQ(player->playerName, "ÑANDÚ ΩMEGA");
  EXPECT_NE(Errors().back().find("HTTP 400"), std::string::npos) << Errors().back();
}

}  // namespace
}  // namespace SnapOpen::testing

// Owed gains are reported in amounts the backend accepts: its catalogue says how much
// one call may add, and nothing is reported before the game has read that.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/ScriptedServer.h"
#include "player/PlayerFixture.h"
#include "player/UnreportedGains.h"

namespace SnapOpen::testing {
namespace {

using engine::testing::ScriptedServer;

class ReportCapTest : public PlayerFixture {
 protected:
  // The amounts of every report the proxy passed on, by currency code or statistic.
  static std::map<std::string, std::vector<int>> Reports(const ScriptedServer& proxy) {
    std::map<std::string, std::vector<int>> reports;
    for (const auto& request : proxy.received()) {
      const auto body = nlohmann::json::parse(request.body, nullptr, false);
      if (request.target == "/api/v1/functions/UpdateUserCurrency")
        reports[body.at("rewardType")].push_back(body.at("rewardAmount"));
      else if (request.target == "/api/v1/functions/UpdateStatistic")
        reports[std::string(BackendMethods::kMultiplayerPoints)].push_back(body.at("position"));
    }
    return reports;
  }
  int Points() {
    std::optional<int> total;
    BackendMethods::GetPlayerStatistics(
        [&](const std::vector<engine::StatisticValue>& s) { total = s.empty() ? 0 : s.front().value; });
    EXPECT_TRUE(StepUntil([&] { return total.has_value(); }));
    return total.value_or(-1);
  }
};

TEST_F(ReportCapTest, OwedGainsWaitForTheCataloguesCapsAndThenGoInReportsNoLargerThanThem) {
  serverSettings.maxStarsPerCall = 3;
  serverSettings.maxGemsPerCall = 2;
  serverSettings.maxPointsPerCall = 4;
  StartServer();
  ASSERT_EQ(Start(), ConnectionStatus::Connected);  // the account exists from here on

  // The login goes through; the catalogue's answer has a limit that is no number.
  ScriptedServer proxy({{ScriptedServer::Action::Forward, ""},
                        ScriptedServer::Answer(200, R"({"items": [], "limits": {"SR": "3", "GM": 2,
                                                        "MultiplayerPoints": 4}})")},
                       port);
  port = proxy.port();
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  ASSERT_EQ(proxy.received().at(1).target, "/api/v1/catalog");
  player->AddStars(7);
  player->AddGems(7);
  player->AddMultiplayerPoints(7, {});
  Step(120);  // the stars' fly-in lands
  EXPECT_TRUE(Reports(proxy).empty());
  for (const UnreportedGains* owed : {&UnreportedGains::Stars(), &UnreportedGains::Gems(), &UnreportedGains::Points()})
    EXPECT_EQ(owed->Unreported(), 7) << owed->code();
  EXPECT_EQ(Inventory().currencies.at("SR"), 0);

  // The next save reads the catalogue again; then every gain goes, within its cap.
  engine->Advance(PlayerManager::kAutoSaveSeconds + 0.5f);
  ASSERT_TRUE(StepUntil([] {
    return UnreportedGains::Stars().Unreported() + UnreportedGains::Gems().Unreported() +
               UnreportedGains::Points().Unreported() ==
           0;
  }));
  const std::map<std::string, std::vector<int>> expected{
      {"SR", {3, 3, 1}}, {"GM", {2, 2, 2, 1}}, {"MultiplayerPoints", {4, 3}}};
  EXPECT_EQ(Reports(proxy), expected);
  const auto balances = Inventory().currencies;
  EXPECT_EQ(balances.at("SR"), 7);
  EXPECT_EQ(balances.at("GM"), 7);
  EXPECT_EQ(Points(), 7);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Over the backend's budget a report pays what fits; the rest stays owed, shown in the
// balance, and is paid by a later save once the budget has refilled.
TEST_F(ReportCapTest, StarsOverTheBudgetStayOwedAndArePaidLater) {
  serverSettings.starsPerHour = 3600.0 * 2000;  // 2,000 stars a second
  StartServer();
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  const auto made = std::chrono::steady_clock::now();
  player->AddStars(4000);
  Step(120);  // the fly-in lands and the report goes
  ASSERT_TRUE(StepUntil([] { return UnreportedGains::Stars().Unreported() < 4000; }));
  const int paid = Inventory().currencies.at("SR");
  EXPECT_GT(paid, 0);
  EXPECT_LT(paid, 4000) << "a new account's budget cannot hold 4,000 stars at once";
  EXPECT_EQ(UnreportedGains::Stars().Unreported(), 4000 - paid);
  EXPECT_EQ(player->displayStars, 4000);
  EXPECT_EQ(starText->text, "4000");

  std::this_thread::sleep_until(made + std::chrono::milliseconds(2500));
  engine->Advance(PlayerManager::kAutoSaveSeconds + 0.5f);
  ASSERT_TRUE(StepUntil([] { return UnreportedGains::Stars().Unreported() == 0; }));
  EXPECT_EQ(Inventory().currencies.at("SR"), 4000);
  EXPECT_EQ(player->displayStars, 4000);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Points a save still owes once the server stopped taking them are dropped, not sent for ever.
TEST_F(ReportCapTest, OwedPointsRefusedAfterTheTransitionAreDropped) {
  serverSettings.owedPointsUntil = 0;
  StartServer();
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->AddMultiplayerPoints(7, {});
  ASSERT_TRUE(StepUntil([] { return UnreportedGains::Points().Unreported() == 0; }));
  EXPECT_FALSE(UnreportedGains::Points().Next(1000).has_value());
}

}  // namespace
}  // namespace SnapOpen::testing

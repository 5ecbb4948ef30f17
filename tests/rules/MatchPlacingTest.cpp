#include "rules/MatchPlacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "rules/ComputerRace.h"
#include "rules/PayoutTable.h"

namespace SnapOpen::rules {
namespace {

constexpr std::int32_t kSeed = 424242;

// Seconds after the start at which the computer in `slot` goes out.
double ComputerOut(int slot) { return kMatchCountdownSeconds + ComputerOutTime(kSeed, slot); }

TEST(MatchPlacingTest, AReportedLossIsPlacedBehindEveryLockThatOutlastedIt) {
  // Two humans and three computers (slots 1..3): the first human out between computers.
  std::vector<double> computers = {ComputerOut(1), ComputerOut(2), ComputerOut(3)};
  std::sort(computers.begin(), computers.end());
  const double between = (computers[0] + computers[1]) / 2;
  MatchEntry entry{kSeed, 5, {between, std::nullopt}};
  EXPECT_EQ(MatchPlacing(entry, 0, between + 1), 4);  // two computers and the other human lasted longer
  // The other human, still in play, is placed once every other lock is out: a win.
  EXPECT_EQ(MatchPlacing(entry, 1, computers[1]), std::nullopt);
  EXPECT_EQ(MatchPlacing(entry, 1, computers[2] + 0.01), 1);
  // Out after the second computer, third of five.
  entry.humansOut[1] = (computers[1] + computers[2]) / 2;
  EXPECT_EQ(MatchPlacing(entry, 1, computers[2] + 1), 2);
  EXPECT_EQ(MatchPlacing(entry, 7, 0), std::nullopt);
}

TEST(MatchPlacingTest, AHumanWhoNeverReportsIsPlacedWhenNoLockCouldHaveLastedLonger) {
  MatchEntry entry{kSeed, 3, {std::nullopt, std::nullopt}};  // two silent humans, one computer
  const double longest = kMatchCountdownSeconds + LongestRace();
  EXPECT_EQ(MatchPlacing(entry, 0, longest - 1), std::nullopt);
  // Each outlasted the computer; neither outlasted the other, who still counts as in play.
  EXPECT_EQ(MatchPlacing(entry, 0, longest + 1), 2);
  entry.humansOut[1] = ComputerOut(1) + 1;
  EXPECT_EQ(MatchPlacing(entry, 1, longest), 2);
  EXPECT_EQ(MatchPlacing(entry, 0, ComputerOut(1) + 2), 1);
}

TEST(PayoutTableTest, ReadsTheTableAndRefusesAMalformedOne) {
  const nlohmann::json good = {{"maxPlayersPerRoom", 10},
                               {"payouts",
                                {{{"positions", {{"x", 1}, {"y", 1}}}, {"pointPayout", 50}, {"gemPayout", 25}},
                                 {{"positions", {{"x", 2}, {"y", 10}}}, {"pointPayout", 3}, {"gemPayout", 1}}}}};
  const PayoutTable table = PayoutTable::Parse(good);
  EXPECT_EQ(table.For(1)->gems, 25);
  EXPECT_EQ(table.For(7)->points, 3);
  EXPECT_FALSE(table.For(11));

  auto with = [&](const char* pointer, nlohmann::json value) {
    nlohmann::json bad = good;
    bad[nlohmann::json::json_pointer(pointer)] = std::move(value);
    return bad;
  };
  const std::vector<nlohmann::json> malformed = {
      nlohmann::json::array(),
      with("/maxPlayersPerRoom", "10"),
      with("/payouts", nlohmann::json::array()),
      with("/payouts/0/pointPayout", 1.5),
      with("/payouts/0/gemPayout", -1),
      with("/payouts/1/positions/x", 1),   // placing 1 paid twice
      with("/payouts/1/positions/y", 11),  // beyond the room
      with("/payouts/0/positions", nlohmann::json::array({1, 1})),
  };
  for (const auto& bad : malformed) EXPECT_THROW(PayoutTable::Parse(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace SnapOpen::rules

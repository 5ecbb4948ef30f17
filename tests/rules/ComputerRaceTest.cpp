#include "rules/ComputerRace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace SnapOpen::rules {
namespace {

TEST(ComputerRaceTest, ASeedAndSlotAlwaysGiveTheSameRaceAndTheSlotsRaceApart) {
  for (const std::int32_t seed : {0, 1, -7, 123456789, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(seed);
    std::set<double> outs;
    for (int slot = 0; slot < 9; ++slot) {
      const double out = ComputerOutTime(seed, slot);
      EXPECT_EQ(out, ComputerOutTime(seed, slot));
      EXPECT_GT(out, 0.0);
      EXPECT_LE(out, LongestRace());
      outs.insert(out);
    }
    // Nine places, nine races: two alike would tie a placing.
    EXPECT_EQ(outs.size(), 9u);
  }
  EXPECT_NE(ComputerOutTime(1, 0), ComputerOutTime(2, 0));
}

TEST(ComputerRaceTest, ComputersRaceForAWhileAndThenGoOutWithinTheLongestRace) {
  std::vector<double> outs;
  for (std::int32_t seed = 0; seed < 2000; ++seed) outs.push_back(ComputerOutTime(seed, seed % 9));
  std::sort(outs.begin(), outs.end());
  // Some goals are always passed; a typical race lasts under a minute or so.
  EXPECT_GT(outs.front(), 1.0);
  EXPECT_GT(outs[outs.size() / 2], 20.0);
  EXPECT_LT(outs[outs.size() / 2], 90.0);
  EXPECT_LE(outs.back(), LongestRace());
  // A bound the server can wait for.
  EXPECT_LT(LongestRace(), 600.0);
}

TEST(ComputerRaceTest, TheMissChanceStartsLowAndOnlyRises) {
  EXPECT_LT(ComputerMissChance(0), 0.01);
  EXPECT_GT(ComputerMissChance(100), 0.4);
  EXPECT_EQ(ComputerMissChance(-3), ComputerMissChance(0));
  EXPECT_EQ(ComputerMissChance(250), ComputerMissChance(100));
  for (int passes = 1; passes <= 100; ++passes)
    EXPECT_GE(ComputerMissChance(passes), ComputerMissChance(passes - 1)) << passes;
}

}  // namespace
}  // namespace SnapOpen::rules

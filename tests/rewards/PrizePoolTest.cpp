// The prize pool's rules on the seeded generator.
#include "rewards/PrizePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "platform/core/Random.h"

namespace SnapOpen::testing {
namespace {

// Checks how the nine-entry prize list is filled, shuffled and drawn from, seeding the engine's
// generator before anything random so that a run can be repeated. Generate fills a list, Draw
// takes entries out of it until it answers nullopt, and Shuffle is tried alone on plain indices.
// Counts turns a list into totals per code, which lets contents be compared whatever their order.
std::map<int, int> Counts(const std::vector<int>& list) {
  std::map<int, int> counts;
  for (int code : list) ++counts[code];
  return counts;
}

TEST(PrizePoolTest, AnEventHoldsTheNineCodesWithTheirCounts) {
  engine::Random::InitState(3);
  // The two 7s are leftovers: the expected map has no 7, so Generate must replace what the list
  // held instead of adding to it.
  std::vector<int> list{7, 7};
  PrizePool::Generate(list);
  EXPECT_EQ(Counts(list), (std::map<int, int>{{1, 3}, {2, 3}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST(PrizePoolTest, TheShuffleMovesEveryEntry) {
  // An entry is only ever swapped with one before it, so none stays where it was.
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    engine::Random::InitState(seed);
    std::vector<int> list(9);
    std::iota(list.begin(), list.end(), 0);
    PrizePool::Shuffle(list);
    for (int i = 0; i < 9; ++i) EXPECT_NE(list[static_cast<std::size_t>(i)], i) << "seed " << seed;
  }
}

TEST(PrizePoolTest, DrawsTakeEachEntryOnceThenNothing) {
  engine::Random::InitState(11);
  std::vector<int> list;
  PrizePool::Generate(list);
  std::vector<int> drawn;
  while (auto code = PrizePool::Draw(list)) drawn.push_back(*code);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Counts(drawn), (std::map<int, int>{{1, 3}, {2, 3}, {3, 1}, {4, 1}, {5, 1}}));
  EXPECT_EQ(PrizePool::Draw(list), std::nullopt);
}

TEST(PrizePoolTest, TheFirstPickComesFromAllNine) {
  engine::Random::InitState(2024);
  std::map<int, int> first;
  constexpr int kEvents = 9000;
  for (int i = 0; i < kEvents; ++i) {
    std::vector<int> list;
    PrizePool::Generate(list);
    ++first[*PrizePool::Draw(list)];
  }
  // A code with three of the nine entries should come first about 9000 * 3 / 9 = 3000 times and a
  // single entry about 1000 times, each within 9000 / 60 = 150.
  for (const auto& [code, entries] : std::map<int, int>{{1, 3}, {2, 3}, {3, 1}, {4, 1}, {5, 1}})
    EXPECT_NEAR(first[code], kEvents * entries / 9, kEvents / 60) << "code " << code;
}

TEST(PrizePoolTest, StarsAndLabelsByCode) {
  struct Case {
    int code;
    int stars;
    const char* label;
  };
  for (const Case& c : {Case{1, 5, "5<SIZE=70%>\nSTARS"}, Case{2, 10, "10<SIZE=70%>\nSTARS"},
                        Case{3, 20, "20<SIZE=70%>\nSTARS"}, Case{4, 40, "40<SIZE=70%>\nSTARS"}, Case{5, 0, ""},
                        Case{0, 0, ""}}) {
    EXPECT_EQ(PrizePool::StarsOf(c.code), c.stars) << c.code;
    EXPECT_EQ(PrizePool::LabelOf(c.code), c.label) << c.code;
  }
}

}  // namespace
}  // namespace SnapOpen::testing

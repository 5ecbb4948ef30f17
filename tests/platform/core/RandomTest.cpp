#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace SnapOpen::engine {
namespace {

// Computed once with an independent script of the same algorithm; every client must
// draw exactly these.
TEST(RandomTest, FirstValuesArePinnedForKnownSeeds) {
  struct Case {
    std::uint32_t seed;
    std::vector<float> values;
  } cases[] = {
      {0, {0.584139645f, 0.584082425f, 0.673606932f, 0.76650703f, 0.305031925f, 0.649876654f}},
      {12345, {0.586850703f, 0.899560571f, 0.53251642f, 0.91548574f, 0.257733971f, 0.425064266f}},
  };
  for (const auto& c : cases) {
    Random::InitState(c.seed);
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(Random::value(), c.values[i]) << c.seed << " #" << i;
  }

  Random::InitState(12345);
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(Random::Range(-5, 7));
  EXPECT_EQ(ints, (std::vector<int>{-4, 5, -4, -2, -4, -1}));
}

TEST(RandomTest, SavedStateReplaysTheSameSequence) {
  Random::InitState(77);
  Random::value();
  const Random::State saved = Random::state();
  const float a = Random::value(), b = Random::Range(3.f, 9.f);
  const int c = Random::Range(0, 1000);
  Random::InitState(1);
  Random::SetState(saved);
  EXPECT_EQ(Random::value(), a);
  EXPECT_EQ(Random::Range(3.f, 9.f), b);
  EXPECT_EQ(Random::Range(0, 1000), c);
}

// The extremes of the generator's 23 bits map onto the ends of the range exactly.
TEST(RandomTest, FloatRangeReachesBothEndsExactly) {
  auto stateGiving = [](std::uint32_t next) {
    // w' = w ^ (w >> 19) ^ t ^ (t >> 8) with x = y = z = 0 gives t = 0, so pick w with
    // w ^ (w >> 19) == next by inverting the shift.
    std::uint32_t w = next;
    w ^= w >> 19;
    return Random::State{0, 0, 0, w};
  };
  Random::SetState(stateGiving(0));
  EXPECT_EQ(Random::value(), 0.f);
  Random::SetState(stateGiving(0x7FFFFF));
  EXPECT_EQ(Random::value(), 1.f);

  Random::SetState(stateGiving(0));
  EXPECT_EQ(Random::Range(-2.5f, 7.25f), -2.5f);
  Random::SetState(stateGiving(0xFFFFFFFF));  // only the low 23 bits count
  EXPECT_EQ(Random::Range(-2.5f, 7.25f), 7.25f);
  Random::SetState(stateGiving(0x7FFFFF));
  EXPECT_EQ(Random::Range(0.1f, 0.3f), 0.3f);
}

TEST(RandomTest, IntRangeExcludesTheUpperEnd) {
  Random::SetState({0, 0, 0, 0xFFFFFFFFu ^ (0xFFFFFFFFu >> 19)});  // next() == 0xFFFFFFFF
  EXPECT_EQ(Random::Range(0, 10), 9);

  Random::InitState(2024);
  std::vector<int> seen(4, 0);
  for (int i = 0; i < 4000; ++i) {
    int v = Random::Range(-2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 2);
    ++seen[v + 2];
  }
  for (int count : seen) EXPECT_GT(count, 800);

  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, -3), 5);
  EXPECT_EQ(Random::Range(INT32_MIN, INT32_MIN + 1), INT32_MIN);
  Random::InitState(9);
  int wide = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

}  // namespace
}  // namespace SnapOpen::engine

// The clock estimate and the spacing of reconnection attempts.
#include <gtest/gtest.h>

#include "platform/rooms/ClockSync.h"
#include "platform/rooms/ReconnectPolicy.h"

namespace SnapOpen::engine {
namespace {

TEST(ClockSyncTest, TheShortestRoundTripAmongTheLatestSamplesWins) {
  ClockSync clock;
  EXPECT_FALSE(clock.Offset());
  clock.Add(10.0, 105.3, 10.2);   // slow: the answer may be anywhere in 0.2 s
  clock.Add(11.0, 106.0, 11.002);  // fast: offset 95.0 within 1 ms
  clock.Add(12.0, 107.5, 12.4);
  EXPECT_NEAR(*clock.Offset(), 106.0 - 11.001, 1e-9);
  EXPECT_NEAR(*clock.RoundTrip(), 0.002, 1e-9);
  // The good sample ages out after kSamples newer ones.
  for (std::size_t i = 0; i < ClockSync::kSamples; ++i) clock.Add(20.0 + i, 120.0 + i + 0.05, 20.1 + i);
  EXPECT_NEAR(*clock.Offset(), 100.0, 1e-9);
  clock.Add(30.0, 1.0, 29.0);  // received before sent: not a sample
  EXPECT_NEAR(*clock.RoundTrip(), 0.1, 1e-9);
}

TEST(ReconnectPolicyTest, DelaysDoubleFromHalfASecondToThirtyWithJitter) {
  EXPECT_DOUBLE_EQ(ReconnectPolicy::Delay(0, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(ReconnectPolicy::Delay(3, 0.5), 4.0);
  EXPECT_DOUBLE_EQ(ReconnectPolicy::Delay(0, 0.0), 0.375);
  EXPECT_DOUBLE_EQ(ReconnectPolicy::Delay(20, 0.5), 30.0);
  EXPECT_LE(ReconnectPolicy::Delay(20, 0.999), 30.0);
  ReconnectPolicy policy;
  double previous = 0;
  for (int i = 0; i < 12; ++i) {
    const double delay = policy.NextDelay();
    EXPECT_GE(delay, ReconnectPolicy::Delay(i, 0.0));
    EXPECT_LE(delay, ReconnectPolicy::Delay(i, 1.0));
    previous = delay;
  }
  EXPECT_GE(previous, 22.5);
  policy.Reset();
  EXPECT_LE(policy.NextDelay(), 0.625);
}

}  // namespace
}  // namespace SnapOpen::engine

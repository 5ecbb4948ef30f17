/*
 * Pins down EaseValue in three ways: exact end points with clamping for every curve, sampled
 * values for selected curves, and the symmetry between In and Out variants.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

namespace SnapOpen::engine {
namespace {

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Relies on the enumerators running from 0 without gaps and on InOutBounce being the last; a
  // curve added after it would not be tested.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const auto ease = static_cast<Ease>(i);
    // Compared exactly, not within a tolerance, so a finished curve lands on its end value. Inputs
    // outside 0 to 1 are clamped, even for curves that overshoot in between.
    EXPECT_EQ(EaseValue(ease, 0.f), 0.f) << i;
    EXPECT_EQ(EaseValue(ease, 1.f), 1.f) << i;
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.f) << i;
    EXPECT_EQ(EaseValue(ease, 2.f), 1.f) << i;
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked samples: InOutQuad at 0.25 is 2 * 0.25² = 0.125, OutQuart at 0.5 is 1 - 0.5⁴ = 0.9375,
  // and InElastic at 0.925 mirrors OutElastic at 0.075, giving 1 - 1 = 0.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.5f, 0.5f},
      // Back overshoots by 1.70158: the lowest point of InBack is about −0.1.
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
      // Elastic, period 0.3: OutElastic crosses 1 at a quarter period, peaks at half of one.
      {Ease::OutElastic, 0.075f, 1.f},
      {Ease::OutElastic, 0.15f, 1.35355339f},
      {Ease::InElastic, 0.925f, 0.f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 1.f / 2.75f, 1.f},
      {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
}

// In(t) must equal 1 - Out(1 - t). For cubic at 0.25, both sides are 0.015625.
TEST(Ease, InAndOutMirrorEachOther) {
  const Ease pairs[][2] = {{Ease::InSine, Ease::OutSine},     {Ease::InCubic, Ease::OutCubic},
                           {Ease::InExpo, Ease::OutExpo},     {Ease::InBack, Ease::OutBack},
                           {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
  for (const auto& pair : pairs)
    for (float t = 0.05f; t < 1.f; t += 0.1f)
      EXPECT_NEAR(EaseValue(pair[0], t), 1.f - EaseValue(pair[1], 1.f - t), 1e-5f) << static_cast<int>(pair[0]);
}

}  // namespace
}  // namespace SnapOpen::engine

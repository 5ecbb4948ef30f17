/*
 * Maps progress from 0 to 1 onto an easing curve picked from a table by the enum's value.
 * EaseValue handles the ends and unknown values, then calls one stateless function. Curves that
 * ease out or both ways are mostly the ease-in shape mirrored, with two halves meeting at 0.5.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace SnapOpen::engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the back curves overshoot: the ease-in one dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

// Four parabolas that meet at 1, each later one shallower. For t = 0.5 the second applies: the
// shifted t is about -0.045, giving 0.0156 + 0.75 = 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.f / d) return n * t * t;
  // The comma shifts t to the centre of this arc before the formula reads it.
  if (t < 2.f / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  return t -= 2.625f / d, n * t * t + 0.984375f;
}

float Elastic(float t, float period) {  // the decaying swing of InElastic, t in (0, 1)
  // A quarter period of shift puts the sine at its peak when t reaches 1, so the curve ends on
  // exactly the full value.
  const float s = period / 4.f;
  return -std::exp2(10.f * (t - 1.f)) * std::sin((t - 1.f - s) * 2.f * kPi / period);
}

using Curve = float (*)(float);

// Indexed by Ease; the endpoints are pinned by EaseValue, so the curves only see (0, 1).
constexpr std::array<Curve, 31> kCurves = {
    [](float t) { return t; },
    [](float t) { return 1.f - std::cos(t * kPi / 2.f); },
    [](float t) { return std::sin(t * kPi / 2.f); },
    [](float t) { return -(std::cos(kPi * t) - 1.f) / 2.f; },
    [](float t) { return t * t; },
    [](float t) { return 1.f - (1.f - t) * (1.f - t); },
    [](float t) { return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f; },
    [](float t) { return t * t * t; },
    [](float t) { return 1.f - std::pow(1.f - t, 3.f); },
    [](float t) { return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f; },
    [](float t) { return t * t * t * t; },
    [](float t) { return 1.f - std::pow(1.f - t, 4.f); },
    [](float t) { return t < 0.5f ? 8.f * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f; },
    [](float t) { return t * t * t * t * t; },
    [](float t) { return 1.f - std::pow(1.f - t, 5.f); },
    [](float t) { return t < 0.5f ? 16.f * std::pow(t, 5.f) : 1.f - std::pow(-2.f * t + 2.f, 5.f) / 2.f; },
    [](float t) { return std::exp2(10.f * t - 10.f); },
    [](float t) { return 1.f - std::exp2(-10.f * t); },
    [](float t) {
      // Both halves give 0.5 at the middle: 1 / 2 and (2 - 1) / 2.
      return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f : (2.f - std::exp2(-20.f * t + 10.f)) / 2.f;
    },
    [](float t) { return 1.f - std::sqrt(1.f - t * t); },
    [](float t) { return std::sqrt(1.f - (t - 1.f) * (t - 1.f)); },
    [](float t) {
      return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                      : (std::sqrt(1.f - std::pow(-2.f * t + 2.f, 2.f)) + 1.f) / 2.f;
    },
    [](float t) { return t * t * ((kBack + 1.f) * t - kBack); },
    [](float t) {
      // Runs from -1 to 0, which turns the ease-in curve about the centre so that it overshoots
      // above 1.
      const float u = t - 1.f;
      return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
    },
    [](float t) {
      // Each half is scaled down by 2, so the larger factor keeps the overshoot near 0.1.
      constexpr float s = kBack * 1.525f;
      const float u = 2.f * t;
      if (u < 1.f) return u * u * ((s + 1.f) * u - s) / 2.f;
      const float v = u - 2.f;
      return (v * v * ((s + 1.f) * v + s) + 2.f) / 2.f;
    },
    [](float t) { return Elastic(t, kElasticPeriod); },
    [](float t) { return 1.f - Elastic(1.f - t, kElasticPeriod); },
    [](float t) {
      // Each half plays at double speed, and the longer period partly makes up for it.
      constexpr float p = kElasticPeriod * 1.5f;
      return t < 0.5f ? Elastic(2.f * t, p) / 2.f : 1.f - Elastic(2.f - 2.f * t, p) / 2.f;
    },
    [](float t) { return 1.f - OutBounce(1.f - t); },
    [](float t) { return OutBounce(t); },
    [](float t) { return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f; },
};
// Catches a missing curve but not a wrong order, so a new Ease needs its curve at the same
// position.
static_assert(kCurves.size() == static_cast<std::size_t>(Ease::InOutBounce) + 1, "one curve per Ease");

}  // namespace

// Back and elastic curves can return values below 0 or above 1, so callers must not rely on that
// range.
float EaseValue(Ease ease, float t) {
  if (!(t > 0.f)) return 0.f;  // also NaN
  if (t >= 1.f) return 1.f;
  const auto index = static_cast<std::size_t>(ease);
  // A value outside the enum falls back to linear.
  return index < kCurves.size() ? kCurves[index](t) : t;
}

}  // namespace SnapOpen::engine

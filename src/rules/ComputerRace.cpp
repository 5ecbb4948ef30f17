#include "rules/ComputerRace.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace SnapOpen::rules {

namespace {

constexpr double kFirstTurnSeconds = 3.5;
constexpr double kTurnFactor = 0.98;
constexpr double kFastestTurnSeconds = 0.3;
// A goal's distance from the last: this base, a drawn part below kGoalSpread, and one
// degree per goal passed (at most 100).
constexpr double kGoalBase = 35.0 + 999.0 / 7.75;
constexpr double kGoalSpread = 80.0;
constexpr double kPassOvershoot = 16.0;

struct CurveKey {
  double at, value;
};
// Chance to miss against the share of a hundred goals passed.
constexpr std::array<CurveKey, 6> kMissCurve{
    {{0.0, 0.004}, {0.1, 0.02}, {0.25, 0.06}, {0.5, 0.16}, {0.8, 0.35}, {1.0, 0.55}}};

// Cubic Hermite through the keys, each inner key's slope that of its two neighbours.
double Evaluate(double at) {
  if (at <= kMissCurve.front().at) return kMissCurve.front().value;
  if (at >= kMissCurve.back().at) return kMissCurve.back().value;
  auto slope = [](std::size_t i) {
    if (i == 0 || i + 1 == kMissCurve.size()) return 0.0;
    return (kMissCurve[i + 1].value - kMissCurve[i - 1].value) / (kMissCurve[i + 1].at - kMissCurve[i - 1].at);
  };
  std::size_t i = 0;
  while (kMissCurve[i + 1].at <= at) ++i;
  const CurveKey& a = kMissCurve[i];
  const CurveKey& b = kMissCurve[i + 1];
  const double span = b.at - a.at;
  const double t = (at - a.at) / span, t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * span * slope(i) + (-2 * t3 + 3 * t2) * b.value +
         (t3 - t2) * span * slope(i + 1);
}

// splitmix64: small, fast and the same on every platform and compiler.
class SlotGenerator {
 public:
  SlotGenerator(std::int32_t seed, int slot)
      : state_((static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 32) ^
               static_cast<std::uint32_t>(slot) ^ 0x5eed0f5107ULL) {}
  // Uniform in [0, 1).
  double Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
};

// Seconds from one pass (or the start, for pass 0) to the next, given the drawn share of
// the goal's spread.
double PassSeconds(int pass, double turnSeconds, double spreadShare) {
  const double goal = kGoalBase + spreadShare * kGoalSpread + std::min(pass + 1, 100);
  // From the start the dial sets off at rest; after a pass it turns back from beyond the last goal.
  const double travel = goal + kPassOvershoot + (pass == 0 ? 0.0 : kPassOvershoot);
  return travel / 360.0 * turnSeconds;
}

double NextTurn(double turnSeconds) { return std::max(turnSeconds * kTurnFactor, kFastestTurnSeconds); }

}  // namespace

double ComputerMissChance(int passes) { return Evaluate(std::clamp(passes, 0, 100) / 100.0); }

double ComputerOutTime(std::int32_t seed, int slot) {
  SlotGenerator draw(seed, slot);
  double at = 0.0;
  double turn = kFirstTurnSeconds;
  for (int pass = 0;; ++pass) {
    at += PassSeconds(pass, turn, draw.Next());
    if (pass >= kMaxComputerPasses || draw.Next() < ComputerMissChance(pass)) return at;
    turn = NextTurn(turn);
  }
}

double LongestRace() {
  double at = 0.0;
  double turn = kFirstTurnSeconds;
  for (int pass = 0; pass <= kMaxComputerPasses; ++pass) {
    at += PassSeconds(pass, turn, 1.0);
    turn = NextTurn(turn);
  }
  return at;
}

}  // namespace SnapOpen::rules

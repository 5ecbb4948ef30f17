/*
 * One shared xorshift state feeds every draw, so the sequence depends on the seed and on the order
 * of calls.
 */
#include "platform/core/Random.h"

namespace SnapOpen::engine {

namespace {
// Even seed 0 gives y = 1, so the state never starts as all zeros, which xorshift could not leave.
Random::State Seeded(std::uint32_t seed) {
  constexpr std::uint32_t kMultiplier = 1812433253u;
  Random::State s;
  s.x = seed;
  s.y = s.x * kMultiplier + 1;
  s.z = s.y * kMultiplier + 1;
  s.w = s.z * kMultiplier + 1;
  return s;
}
}  // namespace

Random::State Random::state_ = Seeded(0);

void Random::InitState(std::uint32_t seed) { state_ = Seeded(seed); }

std::uint32_t Random::Next() {
  std::uint32_t t = state_.x ^ (state_.x << 11);
  state_.x = state_.y;
  state_.y = state_.z;
  state_.z = state_.w;
  state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
  return state_.w;
}

float Random::value() { return static_cast<float>(Next() & 0x7FFFFFu) / 8388607.0f; }

float Random::Range(float a, float b) {
  float v = value();
  return a * (1.f - v) + b * v;
}

int Random::Range(int a, int b) {
  // An empty range returns without drawing, so the sequence does not advance.
  if (b <= a) return a;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Keeps the high half of the product: with span 10, a draw of 0x80000000 gives offset 5.
  std::uint64_t offset = (static_cast<std::uint64_t>(Next()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(offset));
}

}  // namespace SnapOpen::engine

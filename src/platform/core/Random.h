// The game's one seedable random generator.
//
// A fixed algorithm (xorshift128) with a fixed float conversion, so every client seeded
// with the same number draws the same sequence on every compiler and platform. Never
// replace it with a <random> distribution: those differ between standard libraries.
#pragma once

#include <cstdint>

namespace SnapOpen::engine {

class Random {
 public:
  struct State {
    std::uint32_t x = 0, y = 0, z = 0, w = 0;
    bool operator==(const State&) const = default;
  };

  Random() = delete;

  static void InitState(std::uint32_t seed);
  // In [0, 1], both ends possible.
  static float value();
  // In [a, b], both ends inclusive: exactly a when value() is 0 and b when it is 1.
  static float Range(float a, float b);
  // In [a, b): never b; a when b <= a.
  static int Range(int a, int b);

  static State state() { return state_; }
  static void SetState(const State& state) { state_ = state; }

 private:
  static State state_;
  static std::uint32_t Next();
};

}  // namespace SnapOpen::engine

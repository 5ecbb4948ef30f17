/*
 * Computes growing, randomised waits between connection attempts. NextDelay advances the random
 * state and the attempt count, and Delay turns both into seconds.
 */
#include "platform/rooms/ReconnectPolicy.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace SnapOpen::engine {

// Attempt 3 has base 4 s, so units 0 and 0.5 give 3 s and 4 s. The outer cap holds after jitter
// too.
double ReconnectPolicy::Delay(int attempt, double unit) {
  const double base = std::min(kLongestDelay, kFirstDelay * std::pow(2.0, std::min(attempt, 16)));
  return std::min(kLongestDelay, base * (1 - kJitter + 2 * kJitter * unit));
}

double ReconnectPolicy::NextDelay() {
  // Jitter from the clock-seeded xorshift: it must differ between clients, not repeat.
  if (attempts_ == 0)
    state_ ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
  state_ ^= state_ << 13, state_ ^= state_ >> 7, state_ ^= state_ << 17;
  const double unit = static_cast<double>(state_ >> 11) / 9007199254740992.0;
  return Delay(attempts_++, unit);
}

}  // namespace SnapOpen::engine

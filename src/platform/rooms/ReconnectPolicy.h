// The spacing of reconnection attempts while a service stays unreachable: 0.5 s
// doubling up to 30 s, each with up to a quarter more or less at random so that many
// clients cut off together do not come back together.
#pragma once

#include <cstdint>

namespace SnapOpen::engine {

class ReconnectPolicy {
 public:
  static constexpr double kFirstDelay = 0.5;
  static constexpr double kLongestDelay = 30.0;
  static constexpr double kJitter = 0.25;

  // Seconds to wait before the next attempt; counts the attempt.
  double NextDelay();
  // A connection was made: the next outage starts from the first delay again.
  void Reset() { attempts_ = 0; }
  int attempts() const { return attempts_; }
  // `unit` in [0, 1) picks where in the jitter band the delay lands.
  static double Delay(int attempt, double unit);

 private:
  int attempts_ = 0;
  std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

}  // namespace SnapOpen::engine

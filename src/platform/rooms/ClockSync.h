// Estimates a server's clock from timed pings: each sample is a local send time, the
// server's time in its answer and the local receive time. The estimate comes from the
// sample with the shortest round trip among the latest ones, where the answer's time
// is pinned down best. Not thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace SnapOpen::engine {

class ClockSync {
 public:
  static constexpr std::size_t kSamples = 16;

  // Times in seconds; the local ones from one monotonic clock.
  void Add(double sentLocal, double serverTime, double receivedLocal);
  // Server time minus local time, once a sample exists.
  std::optional<double> Offset() const;
  // The round trip of the sample the offset comes from.
  std::optional<double> RoundTrip() const;
  std::size_t samples() const { return samples_.size(); }
  void Reset() { samples_.clear(); }

 private:
  struct Sample {
    double offset;
    double roundTrip;
  };
  const Sample* Best() const;
  std::vector<Sample> samples_;  // oldest first
};

}  // namespace SnapOpen::engine

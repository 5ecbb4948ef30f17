/*
 * Keeps up to kSamples ping measurements and answers from the one with the shortest round trip.
 * Add reduces each ping to an offset and a round trip; Offset and RoundTrip both go through Best,
 * so they describe the same sample.
 */
#include "platform/rooms/ClockSync.h"

#include <algorithm>

namespace SnapOpen::engine {

void ClockSync::Add(double sentLocal, double serverTime, double receivedLocal) {
  if (receivedLocal < sentLocal) return;
  if (samples_.size() == kSamples) samples_.erase(samples_.begin());
  // Assumes the server answered halfway: sent 10.0, received 10.2 and server time 50.1 give offset
  // 40.0 and round trip 0.2.
  samples_.push_back({serverTime - (sentLocal + receivedLocal) / 2, receivedLocal - sentLocal});
}

const ClockSync::Sample* ClockSync::Best() const {
  if (samples_.empty()) return nullptr;
  return &*std::min_element(samples_.begin(), samples_.end(),
                            [](const Sample& a, const Sample& b) { return a.roundTrip < b.roundTrip; });
}

std::optional<double> ClockSync::Offset() const {
  const Sample* best = Best();
  return best ? std::optional(best->offset) : std::nullopt;
}

std::optional<double> ClockSync::RoundTrip() const {
  const Sample* best = Best();
  return best ? std::optional(best->roundTrip) : std::nullopt;
}

}  // namespace SnapOpen::engine

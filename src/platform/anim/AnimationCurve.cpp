/*
 * Prepares a slope for each key once, at construction, so that Evaluate only has to find the two
 * keys around a time and blend their values and slopes. `keys_` and `slopes_` run in parallel,
 * index for index.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace SnapOpen::engine {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  // A stable sort keeps keys of equal time in the order given.
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  slopes_.assign(keys_.size(), 0.f);
  // Writing the bound as i + 1 avoids unsigned wrap-around with no keys. For keys (0,0), (1,5),
  // (4,8), the middle slope is 8 / 4 = 2.
  for (std::size_t i = 1; i + 1 < keys_.size(); ++i) {
    const float span = keys_[i + 1].time - keys_[i - 1].time;
    if (span > 0.f) slopes_[i] = (keys_[i + 1].value - keys_[i - 1].value) / span;
  }
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  // The second fmod brings negative times into range: with keys from 0 to 2, -0.5 becomes 1.5. A
  // time of exactly 2 wraps to the first key.
  if (loop && last > first) time = first + std::fmod(std::fmod(time - first, last - first) + (last - first), last - first);
  if (time <= first) return keys_.front().value;
  if (time >= last) return keys_.back().value;
  // Here the time lies strictly between the first and last key, so both neighbours exist and their
  // span is above zero, even among keys of equal time.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const CurveKey& key) { return t < key.time; });
  const std::size_t i = static_cast<std::size_t>(next - keys_.begin()) - 1;
  const CurveKey& a = keys_[i];
  const CurveKey& b = keys_[i + 1];
  const float span = b.time - a.time;
  const float t = (time - a.time) / span;
  // Cubic Hermite between the two keys.
  const float t2 = t * t, t3 = t2 * t;
  // Slopes are per unit of time while t runs from 0 to 1, hence the factor `span`.
  return (2.f * t3 - 3.f * t2 + 1.f) * a.value + (t3 - 2.f * t2 + t) * span * slopes_[i] +
         (-2.f * t3 + 3.f * t2) * b.value + (t3 - t2) * span * slopes_[i + 1];
}

}  // namespace SnapOpen::engine

// A value that changes along a line of keys (time, value): smooth between keys, each
// key's slope the one that runs from its neighbour before to its neighbour after (flat
// at the first and last key). Outside its keys it holds the end values, or repeats the
// key span when `loop` is set. With no keys it is 0 everywhere.
#pragma once

#include <vector>

namespace SnapOpen::engine {

struct CurveKey {
  float time = 0.f;
  float value = 0.f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit AnimationCurve(std::vector<CurveKey> keys);

  float Evaluate(float time) const;
  const std::vector<CurveKey>& keys() const { return keys_; }

  bool loop = false;

 private:
  std::vector<CurveKey> keys_;
  std::vector<float> slopes_;
};

}  // namespace SnapOpen::engine

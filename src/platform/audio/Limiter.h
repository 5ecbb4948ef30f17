// Keeps a mix inside a ceiling below full scale: the gain drops at once to whatever
// the loudest sample of a frame needs and recovers smoothly, so a pile of loud sounds
// gets quieter instead of clipping. Samples that are not finite are silenced.
#pragma once

#include <cstddef>

namespace SnapOpen::engine {

class Limiter {
 public:
  explicit Limiter(int sampleRate, float ceiling = 0.95f, float releaseSeconds = 0.3f);

  void Process(float* samples, std::size_t frames, int channels);
  float gain() const { return gain_; }
  float ceiling() const { return ceiling_; }

 private:
  float ceiling_;
  float release_;  // share of the way back to full gain per frame
  float gain_ = 1.f;
};

}  // namespace SnapOpen::engine

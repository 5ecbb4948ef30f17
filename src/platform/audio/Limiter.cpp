/*
 * Scales each frame by one gain shared by its channels, which keeps the stereo balance while peaks
 * are held down.
 */
#include "platform/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace SnapOpen::engine {

// Makes recovery independent of the sample rate: after `releaseSeconds` about 63% of the lost gain
// is back.
Limiter::Limiter(int sampleRate, float ceiling, float releaseSeconds)
    : ceiling_(ceiling), release_(1.f - std::exp(-1.f / (releaseSeconds * static_cast<float>(sampleRate)))) {}

void Limiter::Process(float* samples, std::size_t frames, int channels) {
  for (std::size_t i = 0; i < frames; ++i) {
    float* frame = samples + i * static_cast<std::size_t>(channels);
    float peak = 0.f;
    for (int ch = 0; ch < channels; ++ch) {
      if (!std::isfinite(frame[ch])) frame[ch] = 0.f;
      peak = std::max(peak, std::fabs(frame[ch]));
    }
    const float needed = peak > ceiling_ ? ceiling_ / peak : 1.f;
    // A peak of 1.9 under a ceiling of 0.95 needs 0.5, taken at once; a quieter frame lets the
    // gain creep towards 1.
    gain_ = std::min(gain_ + (1.f - gain_) * release_, needed);
    for (int ch = 0; ch < channels; ++ch) frame[ch] *= gain_;
  }
}

}  // namespace SnapOpen::engine

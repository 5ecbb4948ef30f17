// Sums the playing voices into an output buffer and limits the result.
//
// Add may be called from any thread; Render from one thread at a time (the audio
// callback, or the game thread while no sound device runs). Finished voices are
// dropped after the render that ends them.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioVoice.h"
#include "platform/audio/Limiter.h"

namespace SnapOpen::engine {

class AudioRenderer {
 public:
  AudioRenderer(int sampleRate, int channels);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }

  void Add(std::shared_ptr<AudioVoice> voice);
  // Overwrites `out` with `frames` frames of interleaved samples.
  void Render(float* out, std::size_t frames);
  // Voices that took part in the last render and have not finished.
  std::size_t voiceCount() const { return voices_.size(); }

 private:
  int sampleRate_;
  int channels_;
  Limiter limiter_;
  std::mutex incomingMutex_;
  std::vector<std::shared_ptr<AudioVoice>> incoming_;
  std::vector<std::shared_ptr<AudioVoice>> taken_;
  std::vector<std::shared_ptr<AudioVoice>> voices_;
};

}  // namespace SnapOpen::engine

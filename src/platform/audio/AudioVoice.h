// One clip being played, as the audio thread sees it.
//
// The game side sets gain, pitch and loop and reads the position; the mixing side
// (the audio thread, or the game thread when there is no sound device) renders the
// voice and moves the position on. Everything the two sides share is atomic, so
// neither ever waits for the other. Gain changes are ramped over a few milliseconds,
// so fades and stops do not click.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/audio/AudioClip.h"

namespace SnapOpen::engine {

class AudioVoice {
 public:
  // Gain ramps move at most from 0 to 1 in this many output frames.
  static constexpr int kRampFrames = 256;
  static constexpr float kMaxPitch = 8.f;

  AudioVoice(std::shared_ptr<const AudioClip> clip, float gain, float pitch, bool loop);
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  const AudioClip& clip() const { return *clip_; }

  // Game side.
  void Set(float gain, float pitch, bool loop);
  // Ramps down to silence and ends.
  void Stop() { stopRequested_.store(true, std::memory_order_relaxed); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Seconds into the clip.
  double time() const;

  // Mixing side: adds `frames` frames of `channels` interleaved channels at
  // `sampleRate` into `out`. Pitch resamples with linear interpolation.
  void MixInto(float* out, std::size_t frames, int channels, int sampleRate);

 private:
  std::shared_ptr<const AudioClip> clip_;
  std::atomic<float> gain_;
  std::atomic<float> pitch_;
  std::atomic<bool> loop_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> finished_{false};
  std::atomic<double> position_{0.0};  // in clip frames; written by the mixing side only
  float appliedGain_;                  // mixing side only

  float Read(std::size_t frame, std::size_t next, float frac, int channel, int outChannels) const;
};

}  // namespace SnapOpen::engine

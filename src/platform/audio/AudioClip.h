// A sound held in memory: interleaved float PCM samples in [−1, 1] at a sample rate,
// mono or stereo. Clips are immutable once made and shared between the game and the
// audio thread as `std::shared_ptr<const AudioClip>`.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace SnapOpen::engine {

class AudioClip {
 public:
  // `samples` holds frames × channels values, channel by channel within each frame.
  AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels);

  static std::shared_ptr<const AudioClip> Make(std::string name, std::vector<float> samples, int sampleRate,
                                               int channels = 1);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  // Seconds at pitch 1.
  float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate_); }

  std::span<const float> samples() const { return samples_; }
  float Sample(std::size_t frame, int channel) const {
    return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
  }

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_;
  int channels_;
};

}  // namespace SnapOpen::engine

/*
 * Takes over the name and sample buffer and checks the format once, in the constructor, so the
 * accessors can divide by the rate and channel count unchecked.
 */
#include "platform/audio/AudioClip.h"

#include <stdexcept>

namespace SnapOpen::engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate), channels_(channels) {
  if (sampleRate_ <= 0) throw std::invalid_argument("audio clip " + name_ + ": sample rate must be positive");
  // Must precede the next check, whose remainder would divide by zero for 0 channels.
  if (channels_ < 1 || channels_ > 2) throw std::invalid_argument("audio clip " + name_ + ": mono or stereo only");
  // Five samples in stereo leave a remainder of 1 and are refused; an empty buffer passes as a
  // clip of 0 frames.
  if (samples_.size() % static_cast<std::size_t>(channels_) != 0)
    throw std::invalid_argument("audio clip " + name_ + ": samples are not whole frames");
}

std::shared_ptr<const AudioClip> AudioClip::Make(std::string name, std::vector<float> samples, int sampleRate,
                                                 int channels) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate, channels);
}

}  // namespace SnapOpen::engine

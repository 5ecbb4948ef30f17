/*
 * Mixes sounds into one interleaved buffer and hands it over as a clip. Add and Echo both sum into
 * the samples in runs that end at the track's last frame and go on from its first. A loop wraps
 * this way, while a one-shot is enlarged beforehand so that its runs fit. Echo works on what has
 * been mixed so far, so sounds added after it stay dry. ToClip comes last, since it moves the
 * samples out.
 */
#include "services/SynthTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace SnapOpen {

SynthTrack::SynthTrack(int sampleRate, std::size_t frames, int channels, bool wrap)
    : rate_(sampleRate), channels_(channels), wrap_(wrap), samples_(frames * static_cast<std::size_t>(channels), 0.f) {}

SynthTrack SynthTrack::Loop(int sampleRate, std::size_t frames, int channels) {
  // Positions are taken modulo the length, which must therefore not be zero.
  if (frames == 0) throw std::invalid_argument("a loop needs at least one frame");
  return SynthTrack(sampleRate, frames, channels, true);
}

SynthTrack SynthTrack::OneShot(int sampleRate, int channels) { return SynthTrack(sampleRate, 0, channels, false); }

std::size_t SynthTrack::FrameAt(double seconds) const {
  return static_cast<std::size_t>(std::max(0.0, std::round(seconds * rate_)));
}

void SynthTrack::Add(std::span<const float> sound, std::size_t at, float gain, float pan) {
  // This also spares an empty one-shot the modulo by zero below.
  if (sound.empty()) return;
  // The new frames are silent, so a gap before the sound stays quiet: 100 frames added at 50 to an
  // empty track make it 150 long.
  if (!wrap_ && at + sound.size() > frames()) samples_.resize((at + sound.size()) * static_cast<std::size_t>(channels_));
  float left = gain, right = gain;
  if (channels_ == 2) {
    // Pan maps to an angle from 0 to a quarter turn. In the centre cos and sin are both 1/√2, so
    // the √2 brings each side back to the plain gain. Hard left gives 1.414 times the gain on the
    // left and about 0 on the right.
    const float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * std::numbers::pi_v<float> / 4.f;
    left = gain * std::cos(angle) * std::numbers::sqrt2_v<float>;
    right = gain * std::sin(angle) * std::numbers::sqrt2_v<float>;
  }
  const std::size_t length = frames();
  std::size_t frame = at % length, done = 0;
  // In a loop of 100 frames, 30 frames added at 90 fill 90 to 99 and then 0 to 19. A sound longer
  // than the loop goes round again and sums with itself.
  while (done < sound.size()) {  // in runs up to the end of the track, then from its start
    const std::size_t run = std::min(sound.size() - done, length - frame);
    const float* in = sound.data() + done;
    float* out = samples_.data() + frame * static_cast<std::size_t>(channels_);
    if (channels_ == 1) {
      for (std::size_t i = 0; i < run; ++i) out[i] += left * in[i];
    } else {
      for (std::size_t i = 0; i < run; ++i) {
        out[2 * i] += left * in[i];
        out[2 * i + 1] += right * in[i];
      }
    }
    done += run;
    frame = 0;
  }
}

void SynthTrack::Echo(std::size_t delay, float feedback, int repeats) {
  if (delay == 0 || repeats <= 0) return;
  // Echoes are read from this copy; reading the mix while writing to it would echo the echoes too.
  const std::vector<float> dry = samples_;
  const auto channels = static_cast<std::size_t>(channels_);
  const std::size_t dryFrames = frames();
  // Room for the last echo, which starts at delay * repeats and is as long as the dry mix.
  if (!wrap_) samples_.resize((dryFrames + delay * static_cast<std::size_t>(repeats)) * channels);
  const std::size_t length = frames();
  float level = 1.f;
  for (int r = 1; r <= repeats; ++r) {
    // With a feedback of .5 the echoes come at .5, .25, .125 and so on.
    level *= feedback;
    // Odd repeats come back on the other side.
    const bool swap = channels_ == 2 && r % 2 == 1;
    std::size_t frame = (delay * static_cast<std::size_t>(r)) % length, done = 0;
    while (done < dryFrames) {
      const std::size_t run = std::min(dryFrames - done, length - frame);
      const float* in = dry.data() + done * channels;
      float* out = samples_.data() + frame * channels;
      if (swap) {
        for (std::size_t i = 0; i < run; ++i) {
          out[2 * i] += level * in[2 * i + 1];
          out[2 * i + 1] += level * in[2 * i];
        }
      } else {
        for (std::size_t i = 0; i < run * channels; ++i) out[i] += level * in[i];
      }
      done += run;
      frame = 0;
    }
  }
}

SynthTrack SynthTrack::Repeated(int times) const {
  // A count below 1 gives one copy. The wrap setting is kept, so an echo added to a repeated loop
  // wraps at the new, longer end.
  SynthTrack tiled(rate_, frames() * static_cast<std::size_t>(std::max(times, 1)), channels_, wrap_);
  for (std::size_t at = 0; at < tiled.samples_.size(); at += samples_.size())
    std::copy(samples_.begin(), samples_.end(), tiled.samples_.begin() + static_cast<std::ptrdiff_t>(at));
  return tiled;
}

std::shared_ptr<const engine::AudioClip> SynthTrack::ToClip(std::string name, float peak) && {
  float loudest = 0.f;
  for (float s : samples_) loudest = std::max(loudest, std::fabs(s));
  // A silent track is left as it is, since there is nothing to divide by. Otherwise one factor
  // serves all channels and keeps their balance: a loudest sample of .5 and a peak of .8 scale by
  // 1.6.
  if (loudest > 0.f) {
    const float scale = std::min(peak, 1.f) / loudest;
    for (float& s : samples_) s *= scale;
  }
  return engine::AudioClip::Make(std::move(name), std::move(samples_), rate_, channels_);
}

}  // namespace SnapOpen

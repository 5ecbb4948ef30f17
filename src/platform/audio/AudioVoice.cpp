/*
 * Steps through a clip at a fractional position, blending neighbouring frames and adding the
 * result to the output. Settings are read once per MixInto call, so a change from the game side
 * takes effect at the next buffer. The position and the ramped gain carry over between calls.
 */
#include "platform/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

namespace SnapOpen::engine {

namespace {
// A gain that is not finite becomes silence, a pitch that is not finite becomes normal speed.
float ClampGain(float gain) { return std::isfinite(gain) ? std::max(gain, 0.f) : 0.f; }
float ClampPitch(float pitch) { return std::isfinite(pitch) ? std::clamp(pitch, 0.f, AudioVoice::kMaxPitch) : 1.f; }
}  // namespace

AudioVoice::AudioVoice(std::shared_ptr<const AudioClip> clip, float gain, float pitch, bool loop)
    : clip_(std::move(clip)), gain_(ClampGain(gain)), pitch_(ClampPitch(pitch)), loop_(loop),
      appliedGain_(ClampGain(gain)) {
  // An empty clip is finished from the start, which also keeps MixInto from wrapping by a length
  // of 0.
  if (clip_->frames() == 0) finished_.store(true, std::memory_order_release);
}

void AudioVoice::Set(float gain, float pitch, bool loop) {
  gain_.store(ClampGain(gain), std::memory_order_relaxed);
  pitch_.store(ClampPitch(pitch), std::memory_order_relaxed);
  loop_.store(loop, std::memory_order_relaxed);
}

double AudioVoice::time() const {
  return position_.load(std::memory_order_relaxed) / static_cast<double>(clip_->sampleRate());
}

float AudioVoice::Read(std::size_t frame, std::size_t next, float frac, int channel, int outChannels) const {
  const AudioClip& c = *clip_;
  auto at = [&](std::size_t f) {
    if (f >= c.frames()) return 0.f;  // past the end of a clip that does not loop
    if (c.channels() == 1) return c.Sample(f, 0);
    if (outChannels == 1) return 0.5f * (c.Sample(f, 0) + c.Sample(f, 1));
    return c.Sample(f, std::min(channel, c.channels() - 1));
  };
  const float a = at(frame);
  // `frac` 0.25 takes three quarters of this frame and one quarter of the next.
  return a + (at(next) - a) * frac;
}

void AudioVoice::MixInto(float* out, std::size_t frames, int channels, int sampleRate) {
  if (finished()) return;
  const std::size_t length = clip_->frames();
  const double end = static_cast<double>(length);
  // Summing the step frame by frame drifts a little: this close to the end is the end.
  const double ended = end - 1e-6;
  // Clip frames per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz moves 0.5 a frame.
  const double step = pitch_.load(std::memory_order_relaxed) * clip_->sampleRate() / static_cast<double>(sampleRate);
  const bool loop = loop_.load(std::memory_order_relaxed);
  const bool stopping = stopRequested_.load(std::memory_order_relaxed);
  const float target = stopping ? 0.f : gain_.load(std::memory_order_relaxed);
  const float maxDelta = 1.f / kRampFrames;
  double pos = position_.load(std::memory_order_relaxed);
  float gain = appliedGain_;
  bool done = false;

  for (std::size_t i = 0; i < frames; ++i) {
    if (pos >= end) {
      if (!loop) {
        pos = end;
        done = true;
        break;
      }
      // A remainder rather than one subtraction, as a step can be longer than a very short clip.
      // Position 100.5 in 100 frames goes on at 0.5, keeping the fraction.
      pos = std::fmod(pos, end);
    }
    gain += std::clamp(target - gain, -maxDelta, maxDelta);
    // A stop at gain 1 gets here after 256 frames; the position stays where the sound ended.
    if (stopping && gain <= 0.f) {
      done = true;
      break;
    }
    const auto frame = static_cast<std::size_t>(pos);
    // The last frame blends into the first when looping, otherwise into `length`, which Read
    // returns as silence.
    const std::size_t next = frame + 1 < length ? frame + 1 : (loop ? 0 : length);
    const auto frac = static_cast<float>(pos - static_cast<double>(frame));
    float* o = out + i * static_cast<std::size_t>(channels);
    for (int ch = 0; ch < channels; ++ch) o[ch] += gain * Read(frame, next, frac, ch, channels);
    pos += step;
  }
  // Ends the voice in the buffer that plays its last frame instead of one render later.
  if (!loop && pos >= ended) {
    pos = end;
    done = true;
  }
  appliedGain_ = gain;
  position_.store(pos, std::memory_order_relaxed);
  // Stored last with release order, so a thread that sees `finished` also sees the final position.
  if (done) finished_.store(true, std::memory_order_release);
}

}  // namespace SnapOpen::engine

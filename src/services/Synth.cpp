/*
 * Renders tones and noise bursts into mono sample buffers. Tone turns a timbre's partials into
 * oscillators, sums them in blocks of 16 frames while bending the pitch, then shapes the ends.
 * Noise runs a seeded random generator through a moving filter and ends in the same Shape step.
 * The sine table filled by the constructor is read by both the oscillators and the vibrato.
 * Rendering changes no member, so equal arguments on one Synth give equal samples.
 */
#include "services/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SnapOpen {

Synth::Synth(int sampleRate) : rate_(sampleRate), sine_(kTableSize + 1) {
  // The table has one entry more than a full turn, so interpolating from the last step can read
  // its right-hand neighbour without a wrap test.
  for (int i = 0; i <= kTableSize; ++i)
    sine_[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kTableSize));
}

std::size_t Synth::Frames(double seconds) const {
  // Negative times become 0 frames before the cast to an unsigned type. At 44100 Hz, 0.1 s is 4410
  // frames.
  return static_cast<std::size_t>(std::max(0.0, std::round(seconds * rate_)));
}

// Twelve notes double the frequency: note 81 gives 440 * 2^(12/12) = 880 Hz.
float Synth::Midi(float note) { return 440.f * std::exp2((note - 69.f) / 12.f); }

float Synth::Sin(double phase) const {
  const double x = phase * kTableSize;
  const auto i = static_cast<std::size_t>(x);
  const auto frac = static_cast<float>(x - static_cast<double>(i));
  const float* s = sine_.data() + i;
  return s[0] + (s[1] - s[0]) * frac;
}

// Both ramps follow the curve 3x² − 2x³, which is flat at its two ends; a four-frame attack has
// gains 0, .156, .5 and .844. At least one frame is ramped even for a zero time, so a non-empty
// sound has 0 as its first and last sample. In a sound shorter than both ramps together they
// overlap and multiply.
void Synth::Shape(std::vector<float>& samples, float attack, float release) const {
  const std::size_t n = samples.size();
  const std::size_t up = std::min(n, std::max<std::size_t>(1, Frames(attack)));
  for (std::size_t i = 0; i < up; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(up);
    samples[i] *= x * x * (3.f - 2.f * x);
  }
  const std::size_t down = std::min(n, std::max<std::size_t>(1, Frames(release)));
  for (std::size_t i = 0; i < down; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(down);  // 0 at the last frame
    samples[n - 1 - i] *= x * x * (3.f - 2.f * x);
  }
}

std::vector<float> Synth::Tone(const Timbre& timbre, float frequency, float seconds, Glide glide) const {
  constexpr std::size_t kBlock = 16;
  constexpr int kFracBits = 32 - kTableBits;
  constexpr float kFracScale = 1.f / static_cast<float>(1u << kFracBits);

  // One oscillator a partial (the first twice when detuned). Its phase is a 32-bit
  // fixed-point turn that wraps by itself, the top bits indexing the sine table; its
  // decay is applied from powers worked out once, so no sample waits on the one before.
  struct Oscillator {
    double turnsPerFrame;
    std::uint32_t phase = 0;
    float level;
    float blockFall;
    float falls[kBlock];
  };
  std::vector<Oscillator> oscillators;
  // This is the highest bend the note can reach. A glide from below counts as 1, since it ends on
  // the note itself.
  const double widest = std::max(1.f, glide.fromRatio) * std::exp2(timbre.vibratoCents / 1200.0);
  auto add = [&](float ratio, float amplitude, float decay) {
    const double turns = static_cast<double>(frequency) * ratio / rate_;
    // At 44100 Hz the limit is 19845 Hz, so a partial at four times 6000 Hz is left out. The limit
    // also keeps the bent step below one turn, so it fits the 32-bit increment.
    if (turns * widest >= .45) return;  // above what the sample rate can carry: it would alias
    Oscillator& o = oscillators.emplace_back(Oscillator{.turnsPerFrame = turns, .level = amplitude});
    // The factor for one frame, chosen so that decay * rate_ frames multiply up to 1/e.
    const float fall = decay > 0.f ? std::exp(-1.f / (decay * static_cast<float>(rate_))) : 1.f;
    o.falls[0] = 1.f;
    for (std::size_t k = 1; k < kBlock; ++k) o.falls[k] = o.falls[k - 1] * fall;
    // falls[k] holds the fall after k frames and blockFall that after all 16, which carries the
    // level to the next block.
    o.blockFall = o.falls[kBlock - 1] * fall;
  };
  for (std::size_t k = 0; k < timbre.partials.size(); ++k) {
    const Partial& p = timbre.partials[k];
    const float decay = timbre.decay * p.decayScale;
    if (k > 0 || timbre.detuneCents == 0.f) {
      add(p.ratio, p.amplitude, decay);
      continue;
    }
    // The two halves lie the same musical distance above and below: 12 cents gives a factor of
    // about 1.007 up and down. Half the amplitude for each keeps their sum at the partial's own
    // level.
    const float spread = std::exp2(timbre.detuneCents / 1200.f);
    add(p.ratio * spread, .5f * p.amplitude, decay);
    add(p.ratio / spread, .5f * p.amplitude, decay);
  }

  std::vector<float> out(Frames(seconds), 0.f);
  const std::size_t frames = out.size();
  const double glideFrames = static_cast<double>(Frames(glide.seconds));
  const double vibratoDepth = timbre.vibratoCents * std::numbers::ln2 / 1200.0;
  const double vibratoTurns = static_cast<double>(timbre.vibratoHz) / rate_;
  const float* table = sine_.data();
  for (std::size_t at = 0; at < frames; at += kBlock) {
    // Glide and vibrato move the whole note; once a block is smooth enough.
    const double middle = static_cast<double>(at) + kBlock / 2.0;
    double bend = 1.0;
    // The slide is even in pitch, not in hertz: from ratio 2, the halfway point is at 2^.5, about
    // 1.414. A glide of 0 seconds never gets here, which avoids the division by zero.
    if (middle < glideFrames) bend *= std::pow(glide.fromRatio, 1.0 - middle / glideFrames);
    if (vibratoDepth > 0.0) bend *= 1.0 + vibratoDepth * Sin(std::fmod(middle * vibratoTurns, 1.0));
    const std::size_t count = std::min(frames - at, kBlock);
    float block[kBlock] = {};
    for (Oscillator& o : oscillators) {
      // A whole turn is 2^32, so unsigned overflow is the wrap. A quarter turn is 2^30, and its
      // top 12 bits give table index 1024.
      const auto increment = static_cast<std::uint32_t>(o.turnsPerFrame * bend * 4294967296.0);
      for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t index = o.phase >> kFracBits;
        const float frac = static_cast<float>(o.phase & ((1u << kFracBits) - 1u)) * kFracScale;
        const float a = table[index];
        block[k] += o.level * o.falls[k] * (a + (table[index + 1] - a) * frac);
        o.phase += increment;
      }
      o.level *= o.blockFall;
    }
    std::copy(block, block + count, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  Shape(out, timbre.attack, timbre.release);
  return out;
}

std::vector<float> Synth::Tone(const Timbre& timbre, float frequency, float seconds) const {
  return Tone(timbre, frequency, seconds, Glide{});
}

std::vector<float> Synth::Noise(const NoiseBurst& burst) const {
  std::vector<float> out(Frames(burst.seconds), 0.f);
  const std::size_t n = out.size();
  // The shifts and xors below would keep a zero state at zero for ever, so seed 0 is taken as 1.
  std::uint32_t state = burst.seed ? burst.seed : 1u;
  const float fall = burst.decay > 0.f ? std::exp(-1.f / (burst.decay * static_cast<float>(rate_))) : 1.f;
  // The cut-off moves by a constant ratio per frame, so both frequencies must be above zero. From
  // 8000 to 2000 Hz it passes 4000 Hz halfway. A single frame has no sweep and skips the division
  // by n - 1.
  const double sweep = n > 1 ? std::log(burst.toHz / burst.fromHz) / static_cast<double>(n - 1) : 0.0;
  float low1 = 0.f, low2 = 0.f, level = 1.f, coefficient = 0.f;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 32 == 0) {  // the cut-off moves slowly enough to be recomputed now and then
      const double hz = burst.fromHz * std::exp(sweep * static_cast<double>(i));
      coefficient = 1.f - static_cast<float>(std::exp(-2.0 * std::numbers::pi * hz / rate_));
    }
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const float white = static_cast<float>(state) / 2147483648.f - 1.f;
    // Two one-pole low-pass steps in a row give a steeper cut than one. The high-pass output is
    // what remains of the white noise after taking the second step's result away.
    low1 += coefficient * (white - low1);
    low2 += coefficient * (low1 - low2);
    out[i] = level * (burst.highPass ? white - low2 : low2);
    level *= fall;
  }
  Shape(out, burst.attack, 0.01f);
  return out;
}

}  // namespace SnapOpen

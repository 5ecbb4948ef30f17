// Note synthesis for the game's sounds: tones made of sine partials under an envelope,
// and filtered noise. Everything is mono float samples at one sample rate; a sine
// table stands in for std::sin so that a whole sound bank renders in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SnapOpen {

class Synth {
 public:
  struct Partial {
    float ratio;             // of the note's frequency
    float amplitude;
    float decayScale = 1.f;  // of the timbre's decay: below 1 dies away sooner
  };

  struct Timbre {
    std::vector<Partial> partials{{1.f, 1.f}};
    float attack = 0.005f;   // seconds to full level
    float decay = 0.f;       // seconds for the level to fall to 1/e; 0 holds it
    float release = 0.02f;   // fade to silence that ends the note
    float detuneCents = 0.f; // the first partial as two, this far either side, for width
    float vibratoHz = 0.f;
    float vibratoCents = 0.f;
  };

  // The pitch starts at `fromRatio` times the note and slides to it over `seconds`.
  struct Glide {
    float fromRatio = 1.f;
    float seconds = 0.f;
  };

  struct NoiseBurst {
    float seconds = 0.1f;
    float fromHz = 8000.f;  // cut-off of the filter at the start, moving to toHz
    float toHz = 8000.f;
    float attack = 0.002f;
    float decay = 0.f;      // as Timbre::decay
    bool highPass = false;  // keep what is above the cut-off instead
    std::uint32_t seed = 1;
  };

  explicit Synth(int sampleRate);

  int sampleRate() const { return rate_; }
  std::size_t Frames(double seconds) const;
  // Frequency of a MIDI note number (69 is A at 440 Hz).
  static float Midi(float note);

  // A note of `seconds` that starts and ends at silence.
  std::vector<float> Tone(const Timbre& timbre, float frequency, float seconds, Glide glide) const;
  std::vector<float> Tone(const Timbre& timbre, float frequency, float seconds) const;
  std::vector<float> Noise(const NoiseBurst& burst) const;

 private:
  static constexpr int kTableBits = 12;
  static constexpr int kTableSize = 1 << kTableBits;
  int rate_;
  std::vector<float> sine_;

  float Sin(double phase) const;
  void Shape(std::vector<float>& samples, float attack, float release) const;
};

}  // namespace SnapOpen

// A mix that sounds are laid into at frame positions, panned, then turned into a clip.
//
// A looping track has a fixed length and wraps: whatever rings on past its end comes
// back in at its start, so the loop point is as smooth as any other moment. A one-shot
// track grows to fit what is added.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace SnapOpen {

class SynthTrack {
 public:
  static SynthTrack Loop(int sampleRate, std::size_t frames, int channels);
  static SynthTrack OneShot(int sampleRate, int channels);

  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  std::size_t FrameAt(double seconds) const;

  // `pan` from −1 (left) to 1 (right), equal power; ignored for mono tracks.
  void Add(std::span<const float> sound, std::size_t at, float gain, float pan = 0.f);
  // Adds `repeats` echoes of the whole mix, `delay` frames apart, each `feedback` times
  // the one before; on stereo tracks they bounce between the sides.
  void Echo(std::size_t delay, float feedback, int repeats);
  // The track played `times` times over, as one track.
  SynthTrack Repeated(int times) const;
  // Scaled so that the loudest sample is `peak` (at most 1). Uses up the track.
  std::shared_ptr<const engine::AudioClip> ToClip(std::string name, float peak) &&;

 private:
  SynthTrack(int sampleRate, std::size_t frames, int channels, bool wrap);

  int rate_;
  int channels_;
  bool wrap_;
  std::vector<float> samples_;
};

}  // namespace SnapOpen

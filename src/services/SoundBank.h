// The game's sounds and its mixer, made in code: effects as one-shot clips, the two
// music loops as whole bars with their tails wrapped round, so they loop without a seam.
//
// "tap" is a bell on C6, so that the rising pitches of a level's taps (0.25 … 1.25 of
// it) land on C4, C5, G5, C6 and E6 at the simple steps of the rule.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "services/SoundManager.h"

namespace SnapOpen {

class SoundBank {
 public:
  static constexpr int kSampleRate = 44100;

  static std::vector<SoundManager::SoundClip> CreateClips();
  // "Master" over "SFX" (group 0) and "Music" (group 1); "sfxVol" starts at 0 dB and
  // "musicVol" at −10 dB.
  static std::shared_ptr<engine::AudioMixer> CreateMixer();
};

}  // namespace SnapOpen

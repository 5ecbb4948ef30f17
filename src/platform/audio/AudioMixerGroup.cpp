/*
 * Builds a group's path once from its parent's and works out its gain on demand by walking up to
 * the top, so a volume change higher up counts at the next read.
 */
#include "platform/audio/AudioMixerGroup.h"

#include <cmath>

namespace SnapOpen::engine {

AudioMixerGroup::AudioMixerGroup(std::string name, AudioMixerGroup* parent)
    : name_(std::move(name)), path_(parent ? parent->path() + "/" + name_ : name_), parent_(parent) {}

float AudioMixerGroup::gain() const {
  float g = 1.f;
  // Factors multiply as decibels add: −20 dB under −20 dB gives 0.1 × 0.1 = 0.01, and one silent
  // group silences all below it.
  for (const AudioMixerGroup* group = this; group; group = group->parent_) g *= DecibelsToGain(group->volumeDb_);
  return g;
}

float AudioMixerGroup::DecibelsToGain(float db) {
  if (!(db > kSilentDb)) return 0.f;  // also not-a-number
  return std::pow(10.f, db / 20.f);
}

}  // namespace SnapOpen::engine

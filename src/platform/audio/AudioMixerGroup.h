// One group of a mixer: a volume in decibels applied to every source routed to it and
// to every group below it. Paths name the chain from the top, such as "Master/Music".
#pragma once

#include <string>
#include <vector>

namespace SnapOpen::engine {

class AudioMixerGroup {
 public:
  // At or below this level a group is silent.
  static constexpr float kSilentDb = -80.f;

  AudioMixerGroup(std::string name, AudioMixerGroup* parent);
  AudioMixerGroup(const AudioMixerGroup&) = delete;
  AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  AudioMixerGroup* parent() const { return parent_; }
  const std::vector<AudioMixerGroup*>& children() const { return children_; }

  float volumeDb() const { return volumeDb_; }
  void SetVolumeDb(float db) { volumeDb_ = db; }
  // The linear factor of this group and all above it.
  float gain() const;

  static float DecibelsToGain(float db);

 private:
  friend class AudioMixer;

  std::string name_;
  std::string path_;
  AudioMixerGroup* parent_;
  std::vector<AudioMixerGroup*> children_;
  float volumeDb_ = 0.f;
};

}  // namespace SnapOpen::engine

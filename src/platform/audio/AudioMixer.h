// A tree of mixer groups under "Master" and the exposed parameters: names bound to one
// group's volume in decibels, which is how game code turns music and effects up and down.
//
//   AudioMixer mixer;
//   auto& music = mixer.AddGroup("Music", mixer.master());
//   mixer.ExposeVolume("musicVol", music);
//   mixer.SetFloat("musicVol", -10.f);
//
// The mixer lives on the game thread: sources read their group's gain every frame and
// hand it to the audio thread themselves. Groups never move, so pointers to them stay
// valid for the mixer's lifetime, which must cover that of the sources routed to it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"

namespace SnapOpen::engine {

class AudioMixer {
 public:
  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  AudioMixerGroup& master() { return *groups_.front(); }
  AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup& parent);
  AudioMixerGroup* FindGroup(std::string_view path) const;
  // Every group whose path starts with `subPath`, in hierarchy order (depth first,
  // children in the order they were added): "Master/" gives the groups below Master.
  std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;

  void ExposeVolume(std::string parameter, AudioMixerGroup& group);
  // False, changing nothing, for a name that is not exposed.
  bool SetFloat(std::string_view parameter, float db);
  std::optional<float> GetFloat(std::string_view parameter) const;

 private:
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, AudioMixerGroup*, std::less<>> exposed_;
};

}  // namespace SnapOpen::engine

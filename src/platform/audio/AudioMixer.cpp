/*
 * Owns the groups in a flat list whose first entry is the master, while parent and child pointers
 * between them form the tree. Lookups by path scan that list; prefix searches walk the tree to get
 * hierarchy order. Exposed parameters are a second index, from a name straight to a group, and
 * setting one writes that group's own volume.
 */
#include "platform/audio/AudioMixer.h"

#include <stdexcept>

namespace SnapOpen::engine {

AudioMixer::AudioMixer() { groups_.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr)); }

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup& parent) {
  if (name.empty() || name.find('/') != std::string::npos)
    throw std::invalid_argument("mixer group name must be non-empty and without '/'");
  auto group = std::make_unique<AudioMixerGroup>(std::move(name), &parent);
  // The full path is compared, so the same name may appear under different parents. Throwing here
  // leaves the tree as it was, since nothing is linked yet.
  if (FindGroup(group->path())) throw std::invalid_argument("mixer group " + group->path() + " exists already");
  AudioMixerGroup& ref = *group;
  parent.children_.push_back(&ref);
  groups_.push_back(std::move(group));
  return ref;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view path) const {
  for (auto& group : groups_)
    if (group->path() == path) return group.get();
  return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
  std::vector<AudioMixerGroup*> found;
  // The lambda receives itself as `self` because it cannot name itself to recurse.
  auto visit = [&](auto& self, AudioMixerGroup& group) -> void {
    if (group.path().starts_with(subPath)) found.push_back(&group);
    // Children are visited even when their parent did not match: "Master/" skips Master but finds
    // "Master/Music".
    for (AudioMixerGroup* child : group.children()) self(self, *child);
  };
  visit(visit, *groups_.front());
  return found;
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
  // Exposing a name again rebinds it to the new group.
  exposed_[std::move(parameter)] = &group;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  it->second->SetVolumeDb(db);
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return std::nullopt;
  return it->second->volumeDb();
}

}  // namespace SnapOpen::engine

/*
 * Keeps one float per name and tells listeners through `parameterChanged` only when the value
 * differs from the one they last heard. The typed setters share Set and the typed getters share
 * Get, so a name has a single value whichever type it is used as. Set stores the value even while
 * not running; OnEnable later sends what was held back.
 */
#include "platform/anim/Animator.h"

#include <vector>

namespace SnapOpen::engine {

void Animator::SetBool(const std::string& name, bool value) { Set(name, value ? 1.f : 0.f); }
bool Animator::GetBool(const std::string& name) const { return Get(name) != 0.f; }

void Animator::SetFloat(const std::string& name, float value) { Set(name, value); }
float Animator::GetFloat(const std::string& name) const { return Get(name); }

void Animator::SetTrigger(const std::string& name) { Set(name, 1.f); }
void Animator::ResetTrigger(const std::string& name) { Clear(name); }
bool Animator::GetTrigger(const std::string& name) const { return Get(name) != 0.f; }

bool Animator::ConsumeTrigger(const std::string& name) {
  const bool set = GetTrigger(name);
  Clear(name);
  return set;
}

bool Animator::HasParameter(const std::string& name) const { return values_.contains(name); }

void Animator::OnEnable() {
  running_ = true;
  // Names are collected before the first listener runs, so the loop over `values_` is over by the
  // time a listener can change parameters.
  std::vector<std::string> stale;
  for (const auto& [name, value] : values_)
    if (value.current != value.announced) stale.push_back(name);
  for (const auto& name : stale) Announce(name);
}

void Animator::OnDisable() { running_ = false; }

void Animator::Set(const std::string& name, float value) {
  Value& entry = values_[name];
  entry.current = value;
  if (running_ && value != entry.announced) Announce(name);
}

float Animator::Get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? 0.f : it->second.current;
}

void Animator::Announce(const std::string& name) {
  auto it = values_.find(name);
  if (it == values_.end() || !running_) return;
  // Recorded before the listeners run, so one that sets the parameter again is compared with this
  // value.
  it->second.announced = it->second.current;
  parameterChanged.Invoke(name);
}

void Animator::Clear(const std::string& name) {
  auto it = values_.find(name);
  if (it == values_.end()) return;
  it->second.current = 0.f;
  // Resetting both halves raises no event, yet lets the next SetTrigger differ (1 against 0) and
  // be announced again.
  it->second.announced = 0.f;
}

}  // namespace SnapOpen::engine

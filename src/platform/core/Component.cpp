/*
 * Tracks when a component is live and passes its routines and delayed calls to the current engine.
 * Wake and SetEnabled both end in SetLive, which runs OnEnable or OnDisable only when the state
 * really changes.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace SnapOpen::engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SetLive(ShouldBeLive());
}

void Component::Wake() {
  // Set before the hook, so a SetEnabled call inside Awake can already take effect.
  awake_ = true;
  Awake();
  SetLive(ShouldBeLive());
}

bool Component::ShouldBeLive() const { return awake_ && enabled_ && node_ && node_->IsLive(); }

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

void Component::SetLive(bool live) {
  if (live_ == live) return;
  // Updated before the hooks, so a hook that calls SetEnabled sees the new state.
  live_ = live;
  if (live) {
    OnEnable();
  } else {
    OnDisable();
    // Disabling only the component leaves its routines running; they stop here when the node is
    // inactive.
    if (Engine::exists() && !node_->activeInHierarchy()) Engine::current().routines().StopAll(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return Engine::current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) { Engine::current().routines().Stop(handle.id); }

void Component::StopAllRoutines() { Engine::current().routines().StopAll(*this); }

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  auto& engine = Engine::current();
  // Stored as an absolute time: a delay of 1.5 at time 12 is due at 13.5.
  engine.delayedCalls().Add(*this, std::move(name), engine.time().time + delay, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) { Engine::current().delayedCalls().Cancel(*this, name); }

void Component::CancelInvoke() { Engine::current().delayedCalls().CancelAll(*this); }

bool Component::IsInvoking(std::string_view name) const {
  return Engine::current().delayedCalls().IsPending(*this, name);
}

}  // namespace SnapOpen::engine

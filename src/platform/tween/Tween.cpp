/*
 * Forwards handle calls to the shared core, and answers false or 0 when there is none. Settings
 * are plain writes that the core reads as it moves, while Kill, Complete, Restart and Goto go
 * through core methods that can interrupt a move already in progress.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Node.h"

namespace SnapOpen::engine {

Tween& Tween::SetDelay(float seconds) {
  if (core_) core_->delay = std::max(0.f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_) {
    core_->loops = loops;
    core_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (core_) core_->relative = relative;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  if (core_) core_->unscaledTime = unscaledTime;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (core_) core_->autoKill = autoKill;
  return *this;
}

Tween& Tween::SetTarget(Node& node) {
  if (core_) core_->SetTarget(&node, node.lifetimeToken());
  return *this;
}

Tween& Tween::SetTarget(Component& component) {
  if (core_) core_->SetTarget(&component, component.lifetimeToken());
  return *this;
}

// A null material leaves the target unchanged. The core keeps a weak reference, so the tween does
// not keep the material alive.
Tween& Tween::SetTarget(const MaterialRef& material) {
  if (core_ && material) core_->SetTarget(material.get(), material);
  return *this;
}

Tween& Tween::SetLink(Node& node) {
  if (core_) core_->AddLink(node.lifetimeToken());
  return *this;
}

Tween& Tween::SetLink(Component& component) {
  if (core_) core_->AddLink(component.lifetimeToken());
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (core_) core_->onStart = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_) core_->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
  if (core_) core_->onKill = std::move(fn);
  return *this;
}

// A tween that has completed with auto-kill off still counts as active, so it can be restarted.
bool Tween::IsActive() const { return core_ && !core_->killed(); }

bool Tween::IsPlaying() const { return IsActive() && !core_->paused && !core_->complete(); }

// Stays true after the automatic kill, because killing does not clear the completed state.
bool Tween::IsComplete() const { return core_ && core_->complete(); }

float Tween::Elapsed(bool includeLoops) const {
  return core_ ? static_cast<float>(core_->Elapsed(includeLoops)) : 0.f;
}

float Tween::Duration(bool includeLoops) const {
  return core_ ? static_cast<float>(core_->Duration(includeLoops)) : 0.f;
}

void Tween::Kill(bool complete) {
  if (core_) core_->Kill(complete);
}

void Tween::Complete(bool withCallbacks) {
  if (core_) core_->Complete(withCallbacks);
}

// The flag is checked in the core's Step alone: Goto, Complete and Restart still move a paused
// tween, and Restart also clears the flag.
void Tween::Pause() {
  if (core_) core_->paused = true;
}

void Tween::Play() {
  if (core_) core_->paused = false;
}

void Tween::Restart() {
  if (core_) core_->Restart();
}

void Tween::Goto(float time) {
  if (core_) core_->Goto(time);
}

}  // namespace SnapOpen::engine

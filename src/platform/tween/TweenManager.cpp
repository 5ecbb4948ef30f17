/*
 * Holds shared pointers to the added tweens and moves the standalone ones on by one frame in
 * AfterUpdate; nested ones are skipped, as their sequence drives them. Kill, Complete and KillAll
 * walk the same vector and may be called from a tween's callback in the middle of the advance.
 * That works because they erase nothing: entries leave the vector in the sweep that ends
 * AfterUpdate, so indices stay valid in the loops.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace SnapOpen::engine {

TweenManager::~TweenManager() {
  for (auto& tween : tweens_) tween->KillSilently();
}

void TweenManager::Add(std::shared_ptr<TweenCore> tween) {
  if (tween) tweens_.push_back(std::move(tween));
}

void TweenManager::AfterUpdate(Engine& engine) {
  const Time& time = engine.time();
  // By index and by copy: callbacks may add tweens (they wait for the next frame) and
  // kill any of them.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<TweenCore> tween = tweens_[i];
    if (tween->killed() || tween->nested()) continue;
    // Checked before Step, because the tween's getter and setter may refer to the target and would
    // touch a destroyed object.
    if (!tween->Alive()) {
      tween->KillSilently();
      continue;
    }
    tween->Step(tween->unscaledTime ? time.unscaledDeltaTime : time.deltaTime);
  }
  std::erase_if(tweens_, [](const auto& tween) { return tween->killed() || tween->nested(); });
}

template <class Fn>
void TweenManager::ForTarget(const void* key, Fn fn) {
  // A null key stops here, so it can't match tweens whose target is null.
  if (!key) return;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    const std::shared_ptr<TweenCore> tween = tweens_[i];
    if (!tween->killed() && !tween->nested() && tween->target() == key) fn(*tween);
  }
}

void TweenManager::Kill(const void* key, bool complete) {
  ForTarget(key, [complete](TweenCore& tween) { tween.Kill(complete); });
}

void TweenManager::Complete(const void* key) {
  ForTarget(key, [](TweenCore& tween) { tween.Complete(false); });
}

void TweenManager::KillAll() {
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    const std::shared_ptr<TweenCore> tween = tweens_[i];
    if (!tween->nested()) tween->Kill(false);
  }
}

std::size_t TweenManager::activeCount() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& tween) {
    return !tween->killed() && !tween->nested();
  }));
}

}  // namespace SnapOpen::engine

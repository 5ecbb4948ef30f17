// A handle on a running tween: cheap to copy, all copies control the same tween. A
// default-constructed handle is empty and every call on it does nothing.
//
// Settings return the handle so they chain. A tween runs by itself from its creation
// until it completes (it is then killed, unless SetAutoKill(false)) or is killed. Once
// put into a Sequence it is driven by the sequence: only Kill still acts on it.
// Durations are seconds of game time, or real time with SetUpdate(true).
#pragma once

#include <functional>
#include <memory>

#include "platform/render/Material.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCore.h"

namespace SnapOpen::engine {

class Node;
class Component;

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

  // Seconds before the first loop starts; start values are read when it ends.
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // −1 loops forever (and never completes); Yoyo plays every other loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is the start value plus the given one.
  Tween& SetRelative(bool relative = true);
  // True: runs on real time, unaffected by the time scale.
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetAutoKill(bool autoKill);
  // What Tweens::Kill and Tweens::Complete find the tween by. The tween is killed,
  // silently, as soon as its target is gone.
  Tween& SetTarget(Node& node);
  Tween& SetTarget(Component& component);
  Tween& SetTarget(const MaterialRef& material);
  // Ties the tween's life to another object without making it the target.
  Tween& SetLink(Node& node);
  Tween& SetLink(Component& component);

  // Each replaces the callback set before. OnStart: when the delay is over;
  // OnUpdate: after every change of value; OnComplete: at the end of the last loop;
  // OnKill: when it is killed, also after completing. A tween killed because its target
  // is gone calls none of them.
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);

  bool IsActive() const;  // not killed
  bool IsPlaying() const;
  bool IsComplete() const;
  // Seconds played (the delay not counted), in all loops or in the current one.
  float Elapsed(bool includeLoops = true) const;
  // Seconds of all loops or of one (infinite when looping forever), the delay not counted.
  float Duration(bool includeLoops = true) const;

  // complete = true first jumps to the end, calling OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end of the last loop and calls OnComplete; nothing for a tween looping
  // forever. Callbacks of a sequence passed over are skipped unless `withCallbacks`.
  void Complete(bool withCallbacks = false);
  void Pause();
  void Play();
  // Back to the start (start values kept, the delay played again) and playing.
  void Restart();
  // Jumps to `time` seconds into the loops (past the delay); sequence callbacks on the
  // way are skipped.
  void Goto(float time);

  explicit operator bool() const { return core_ != nullptr; }
  bool operator==(const Tween& other) const { return core_ == other.core_; }
  const std::shared_ptr<TweenCore>& core() const { return core_; }

 protected:
  std::shared_ptr<TweenCore> core_;
};

}  // namespace SnapOpen::engine

// The shared state behind a Tween handle: settings, callbacks, lifetime ties, and the
// clock that walks a tween through its delay and its loops.
//
// Each loop is a pass. A pass covers its whole closed range, so whatever sits at its very
// start or end is reached once in every pass; the moment on the boundary between two
// passes shows the end of the earlier one. Subclasses draw a stretch of one pass:
// ValueTween sets a value, SequenceCore drives its children and callbacks.
//
// Callbacks may kill, complete, restart or create any tween, this one included: every
// move stops as soon as a callback has killed or taken control of the tween it belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/Ease.h"

namespace SnapOpen::engine {

enum class LoopType { Restart, Yoyo };

// Which callbacks a move fires: all of them (playing); only the tween's own OnStart and
// OnComplete (a jump: Goto, Complete); or none (a rewind, and whatever a jump skips).
enum class TweenNotify { All, OwnOnly, None };

class TweenCore {
 public:
  TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;
  virtual ~TweenCore() = default;

  float delay = 0.f;
  float duration = 0.f;  // of one loop; a sequence measures its timeline instead
  int loops = 1;         // −1: forever (once inside a sequence)
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool relative = false;
  bool unscaledTime = false;
  bool autoKill = true;  // killed once complete
  bool paused = false;
  std::function<void()> onStart, onUpdate, onComplete, onKill;

  // The object Tweens::Kill and Tweens::Complete find it by; it also ties the tween's life to it.
  void SetTarget(const void* key, std::weak_ptr<void> life);
  // Another object the tween must not outlive.
  void AddLink(std::weak_ptr<void> life);
  const void* target() const { return target_; }
  bool Alive() const;

  bool killed() const { return killed_; }
  bool complete() const { return complete_; }
  bool nested() const { return nested_; }
  // True when `other` is this tween or runs inside it.
  virtual bool Contains(const TweenCore& other) const { return &other == this; }

  virtual double LoopLength() const { return duration; }
  double Span() const;  // delay and every loop; infinite when looping forever
  double Elapsed(bool includeLoops) const;
  double Duration(bool includeLoops) const;

  // Control of a tween that runs by itself (ignored for one inside a sequence, except Kill).
  void Step(double dt);
  void Kill(bool complete);
  void KillSilently();  // its target is gone: no callbacks
  void Complete(bool withCallbacks);
  void Goto(double time);  // seconds into the loops, the delay skipped
  void Restart();

  // Moves to `position` (seconds from the start of the delay) in either direction, drawing
  // every pass on the way. False when a callback cut the move short.
  bool MoveTo(double position, TweenNotify notify);

 protected:
  // Start values are read here, when the tween first leaves its delay.
  virtual void Begin() {}
  // Draws a stretch of the current pass, in timeline seconds: `forward` tells which way
  // the timeline runs (a point has a direction too), `include` whether the `from` end is
  // still to be drawn (the stretch enters the pass, or the pass was entered again). By
  // default: Apply the eased progress at `to`, then OnUpdate.
  virtual void Render(double from, double to, bool include, bool forward, TweenNotify notify);
  // Sets the animated value at eased progress `eased` (0 start, 1 end).
  virtual void Apply(float /*eased*/) {}
  virtual void KillChildren() {}
  static void Call(const std::function<void()>& fn);

  std::uint64_t epoch() const { return epoch_; }
  // A callback killed the tween or took control of it since `epoch` was read.
  bool CutSince(std::uint64_t epoch) const { return killed_ || epoch_ != epoch; }

 private:
  friend class SequenceCore;

  const void* target_ = nullptr;
  std::vector<std::weak_ptr<void>> lives_;
  bool nested_ = false;
  bool killed_ = false;
  bool complete_ = false;
  bool begun_ = false;    // has left its delay once; start values are read
  bool entered_ = false;  // the current point has been drawn
  std::int64_t pass_ = 0;
  double local_ = 0.0;     // seconds into the current pass
  double position_ = 0.0;  // seconds from the start of the delay
  std::uint64_t epoch_ = 0;

  std::int64_t Passes() const;
  bool AtEnd() const;
  bool MoveForward(double position, TweenNotify notify, std::uint64_t epoch);
  bool MoveBackward(double position, TweenNotify notify, std::uint64_t epoch);
  void DrawPiece(double from, double to, bool forwardInTime, TweenNotify notify);
  void FinishJump(std::uint64_t epoch);
};

}  // namespace SnapOpen::engine

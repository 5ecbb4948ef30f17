/*
 * Walks a tween along one time axis, the delay followed by its passes, and draws each stretch it
 * crosses. Step, Goto, Complete and Restart all go through MoveTo, which picks a direction; the
 * walk then hands pieces of single passes to DrawPiece and Render. Callbacks can re-enter at
 * nearly any point, so control calls raise epoch_, and a move compares it with the value it read
 * earlier before touching state again.
 */
#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SnapOpen::engine {

namespace {

// Durations are floats summed in double: 0.1f + 0.2f falls short of 0.3f by a few
// nanoseconds, which must still count as reaching it.
constexpr double kSlack = 1e-6;
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

}  // namespace

// A later call replaces the search key but adds to the lifetime ties, so the earlier object still
// limits the tween's life.
void TweenCore::SetTarget(const void* key, std::weak_ptr<void> life) {
  target_ = key;
  lives_.push_back(std::move(life));
}

void TweenCore::AddLink(std::weak_ptr<void> life) { lives_.push_back(std::move(life)); }

bool TweenCore::Alive() const {
  return std::none_of(lives_.begin(), lives_.end(), [](const auto& life) { return life.expired(); });
}

// Endless looping needs a positive length: with none, the walk in MoveForward would never finish.
// A loop count of 0 plays once.
std::int64_t TweenCore::Passes() const {
  if (loops < 0) return nested_ || LoopLength() <= 0.0 ? 1 : kForever;
  return std::max(1, loops);
}

double TweenCore::Span() const {
  const auto passes = Passes();
  if (passes == kForever) return std::numeric_limits<double>::infinity();
  return delay + LoopLength() * static_cast<double>(passes);
}

double TweenCore::Elapsed(bool includeLoops) const {
  if (!begun_) return 0.0;
  return includeLoops ? static_cast<double>(pass_) * LoopLength() + local_ : local_;
}

double TweenCore::Duration(bool includeLoops) const {
  if (!includeLoops) return LoopLength();
  const auto passes = Passes();
  if (passes == kForever) return std::numeric_limits<double>::infinity();
  return LoopLength() * static_cast<double>(passes);
}

// A pass without length has local_ equal to its length before anything is drawn, hence the check
// on entered_.
bool TweenCore::AtEnd() const {
  return begun_ && entered_ && pass_ + 1 >= Passes() && local_ >= LoopLength();
}

void TweenCore::Call(const std::function<void()>& fn) {
  if (!fn) return;
  auto copy = fn;  // the callback may replace itself
  copy();
}

void TweenCore::Render(double, double to, bool, bool forward, TweenNotify notify) {
  if (!Alive()) {
    KillSilently();
    return;
  }
  const double length = LoopLength();
  // Without a length there is no ratio to take, so the value jumps to the end going forward and to
  // the start going back.
  const float t = length > 0.0 ? static_cast<float>(to / length) : (forward ? 1.f : 0.f);
  Apply(EaseValue(ease, t));
  if (notify == TweenNotify::All) Call(onUpdate);
}

void TweenCore::Step(double dt) {
  if (killed_ || nested_ || paused) return;
  const auto e = epoch_;
  if (MoveTo(position_ + dt, TweenNotify::All)) FinishJump(e);
}

// If onComplete restarted the tween, the epoch has changed and the replay must not be killed here.
void TweenCore::FinishJump(std::uint64_t e) {
  if (!CutSince(e) && complete_ && autoKill) Kill(false);
}

void TweenCore::Kill(bool complete) {
  if (killed_) return;
  if (!Alive()) {  // OnKill could reach for the dead target
    KillSilently();
    return;
  }
  if (complete && !nested_) {
    Complete(false);
    // With autoKill on, Complete has already killed the tween and run onKill; going on would run
    // it twice.
    if (killed_) return;
  }
  // Set before onKill runs, so a Kill from inside that callback returns at once.
  killed_ = true;
  ++epoch_;
  KillChildren();
  Call(onKill);
}

void TweenCore::KillSilently() {
  if (killed_) return;
  killed_ = true;
  ++epoch_;
  KillChildren();
}

void TweenCore::Complete(bool withCallbacks) {
  if (killed_ || nested_ || !std::isfinite(Span())) return;
  // Raising the epoch first stops any outer move whose callback called this.
  const auto e = ++epoch_;
  if (MoveTo(Span(), withCallbacks ? TweenNotify::All : TweenNotify::OwnOnly)) FinishJump(e);
}

void TweenCore::Goto(double time) {
  if (killed_ || nested_) return;
  const auto e = ++epoch_;
  if (MoveTo(delay + std::max(0.0, time), TweenNotify::OwnOnly)) FinishJump(e);
}

void TweenCore::Restart() {
  if (killed_ || nested_) return;
  ++epoch_;
  // begun_ stays set through the rewind, so neither onStart nor Begin runs again in the replay.
  if (!MoveTo(0.0, TweenNotify::None)) return;
  complete_ = false;
  paused = false;
  entered_ = false;  // the replay draws its first moment again
}

bool TweenCore::MoveTo(double position, TweenNotify notify) {
  if (killed_) return false;
  if (!Alive()) {
    KillSilently();
    return false;
  }
  const double span = Span();
  position = std::clamp(position, 0.0, span);
  if (std::isfinite(span) && position > span - kSlack) position = span;
  // An unchanged position still needs a draw when the current point has not been drawn, as after
  // Restart.
  if (position == position_ && entered_) return true;
  const auto e = epoch_;
  return position >= position_ ? MoveForward(position, notify, e) : MoveBackward(position, notify, e);
}

// With length 1 and three loops, going from 0.8 to 2.3 draws 0.8 to 1, then 0 to 1, then 0 to 0.3.
bool TweenCore::MoveForward(double position, TweenNotify notify, std::uint64_t e) {
  if (position + kSlack < delay) {
    position_ = position;
    return true;
  }
  if (!begun_) {
    begun_ = true;
    pass_ = 0;
    local_ = 0.0;
    entered_ = false;
    if (notify != TweenNotify::None) {
      // Runs before Begin, so changes made by onStart are included in the start values. It may
      // also destroy the target, hence the second life check.
      Call(onStart);
      if (CutSince(e)) return false;
    }
    if (!Alive()) {
      KillSilently();
      return false;
    }
    Begin();
  }
  const double length = LoopLength();
  const auto passes = Passes();
  const double p = std::max(0.0, position - delay);
  for (;;) {
    const bool last = pass_ + 1 >= passes;
    double u = length > 0.0 ? p - static_cast<double>(pass_) * length : 0.0;
    // The comparison is strict, so a position right on a boundary stays at the end of the earlier
    // pass.
    if (length > 0.0 && !last && u > length + kSlack) {  // runs on into the next pass
      if (local_ != length || !entered_) {
        DrawPiece(local_, length, true, notify);
        if (CutSince(e)) return false;
        local_ = length;
        entered_ = true;
      }
    } else {
      u = std::clamp(u, local_, std::max(length, 0.0));
      if (u > length - kSlack) u = std::max(length, 0.0);
      if (u != local_ || !entered_) {
        DrawPiece(local_, u, true, notify);
        if (CutSince(e)) return false;
        local_ = u;
        entered_ = true;
      }
      if (length > 0.0 || last) break;
    }
    ++pass_;  // a new pass begins: with no length, each one is a moment of its own
    local_ = 0.0;
    entered_ = false;
  }
  // Written after the drawing: a callback that took control has set its own position, and the
  // early returns keep it from being overwritten.
  position_ = position;
  if (AtEnd() && !complete_) {
    // Set before the callback, so onComplete sees a completed tween and a Restart inside it can
    // clear the flag.
    complete_ = true;
    if (notify != TweenNotify::None) {
      Call(onComplete);
      if (CutSince(e)) return false;
    }
  }
  return true;
}

bool TweenCore::MoveBackward(double position, TweenNotify notify, std::uint64_t e) {
  if (!begun_) {
    position_ = position;
    return true;
  }
  complete_ = false;
  const double length = LoopLength();
  const double p = std::max(0.0, position - delay);
  while (length > 0.0) {
    double u = p - static_cast<double>(pass_) * length;
    // Going from 2.3 back to 1.0 with length 1 draws 0.3 to 0, then 1 to 0, and ends in pass 0 at
    // local time 1, the same place a forward move to 1.0 reaches.
    if (pass_ > 0 && u <= kSlack) {  // runs back into the previous pass
      if (local_ != 0.0 || !entered_) {
        DrawPiece(local_, 0.0, false, notify);
        if (CutSince(e)) return false;
        local_ = 0.0;
        entered_ = true;
      }
      --pass_;
      local_ = length;
      entered_ = false;
      continue;
    }
    u = std::clamp(u, 0.0, local_);
    if (u < kSlack) u = 0.0;
    if (u != local_ || !entered_) {
      DrawPiece(local_, u, false, notify);
      if (CutSince(e)) return false;
      local_ = u;
      entered_ = true;
    }
    break;
  }
  position_ = position;
  return true;
}

// Odd Yoyo passes are mirrored: with length 1, playing 0.2 to 0.5 renders 0.8 to 0.5, with the
// direction flipped. Callers set entered_ afterwards, so the first piece of a pass includes its
// starting point.
void TweenCore::DrawPiece(double from, double to, bool forwardInTime, TweenNotify notify) {
  const double length = LoopLength();
  const bool reversed = loopType == LoopType::Yoyo && pass_ % 2 == 1;
  Render(reversed ? length - from : from, reversed ? length - to : to, !entered_, forwardInTime != reversed, notify);
}

}  // namespace SnapOpen::engine

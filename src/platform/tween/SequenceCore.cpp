#include "platform/tween/SequenceCore.h"

#include <algorithm>

namespace SnapOpen::engine {

namespace {
constexpr double kSlack = 1e-6;  // as in TweenCore: float times summed in double
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) { return Insert(length_, tween); }

bool SequenceCore::Join(const std::shared_ptr<TweenCore>& tween) { return Insert(last_, tween); }

bool SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& tween) {
  if (!tween || tween->killed() || tween->nested() || tween->Contains(*this)) return false;
  tween->nested_ = true;  // also makes a forever-looping tween loop once
  at = std::max(0.0, at);
  Place({at, tween, {}, tween->Span()});
  return true;
}

void SequenceCore::AppendCallback(std::function<void()> fn) { InsertCallback(length_, std::move(fn)); }

void SequenceCore::InsertCallback(double at, std::function<void()> fn) {
  Place({std::max(0.0, at), nullptr, std::move(fn), 0.0});
}

void SequenceCore::AppendInterval(double seconds) {
  last_ = length_;
  length_ += std::max(0.0, seconds);
}

void SequenceCore::PrependInterval(double seconds) {
  seconds = std::max(0.0, seconds);
  for (auto& item : items_) item.at += seconds;
  length_ += seconds;
  last_ += seconds;
}

void SequenceCore::Place(Item item) {
  auto at = std::upper_bound(items_.begin(), items_.end(), item.at,
                             [](double t, const Item& other) { return t < other.at; });
  last_ = item.at;
  length_ = std::max(length_, item.at + item.span);
  items_.insert(at, std::move(item));
}

bool SequenceCore::Contains(const TweenCore& other) const {
  if (&other == this) return true;
  return std::any_of(items_.begin(), items_.end(),
                     [&](const Item& item) { return item.tween && item.tween->Contains(other); });
}

void SequenceCore::KillChildren() {
  for (auto& item : items_)
    if (item.tween) item.tween->KillSilently();
}

// Puts the tweens that have begun where they stand at `at`, without callbacks: the
// jump from the end of one pass to the start of the next (or back).
void SequenceCore::Seek(const Items& items, double at) {
  auto seek = [at](const Item& item) {
    if (item.tween && item.tween->begun_ && !item.tween->killed())
      item.tween->MoveTo(std::clamp(at - item.at, 0.0, item.span), TweenNotify::None);
  };
  if (at < length_)
    std::for_each(items.rbegin(), items.rend(), seek);
  else
    std::for_each(items.begin(), items.end(), seek);
}

// Brings the tweens among items[0, end) that have started by `at` to that moment.
bool SequenceCore::Advance(const Items& items, std::size_t end, double at, TweenNotify notify, std::uint64_t e) {
  for (std::size_t i = 0; i < end; ++i) {
    const Item& item = items[i];
    if (item.at > at + kSlack) break;
    if (!item.tween || item.tween->killed()) continue;
    item.tween->MoveTo(std::clamp(at - item.at, 0.0, item.span), notify);
    if (CutSince(e)) return false;
  }
  return true;
}

// The mirror of Advance: takes the tweens back to `at`, latest first. Before the
// callback items[callback] runs, of the tweens ahead of it only those reaching across
// its moment are taken back to it: the ones starting or ending right there went before
// it going forwards, so going backwards they go after it.
bool SequenceCore::Retreat(const Items& items, std::size_t callback, double at, TweenNotify notify,
                           std::uint64_t e) {
  for (std::size_t i = items.size(); i-- > 0;) {
    const Item& item = items[i];
    if (!item.tween || item.tween->killed() || !item.tween->begun_) continue;
    if (at > item.at + item.span + kSlack) continue;
    if (i < callback && callback < items.size() &&
        (item.at + kSlack >= at || item.at + item.span <= at + kSlack))
      continue;
    item.tween->MoveTo(std::clamp(at - item.at, 0.0, item.span), notify);
    if (CutSince(e)) return false;
  }
  return true;
}

void SequenceCore::Render(double from, double to, bool include, bool forward, TweenNotify notify) {
  if (!Alive()) {
    KillSilently();
    return;
  }
  const auto e = epoch();
  const Items items = items_;  // callbacks may add to the timeline
  const TweenNotify inner = notify == TweenNotify::All ? TweenNotify::All : TweenNotify::None;
  if (include) {
    // Entering a pass: every child is reached afresh in it.
    Seek(items, from);
    if (CutSince(e)) return;
    for (const auto& item : items)
      if (item.tween) item.tween->entered_ = false;
  }
  if (forward) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item& c = items[i];
      if (c.tween) continue;
      if (c.at > to + kSlack) break;
      if (include ? c.at < from - kSlack : c.at <= from + kSlack) continue;
      if (!Advance(items, i, c.at, inner, e)) return;
      if (inner == TweenNotify::All) Call(c.callback);
      if (CutSince(e)) return;
    }
    Advance(items, items.size(), to, inner, e);
  } else {
    for (std::size_t i = items.size(); i-- > 0;) {
      const Item& c = items[i];
      if (c.tween) continue;
      if (c.at < to - kSlack) break;
      if (include ? c.at > from + kSlack : c.at >= from - kSlack) continue;
      if (!Retreat(items, i, c.at, inner, e)) return;
      if (inner == TweenNotify::All) Call(c.callback);
      if (CutSince(e)) return;
    }
    Retreat(items, items.size(), to, inner, e);
  }
  if (!CutSince(e) && notify == TweenNotify::All) Call(onUpdate);
}

}  // namespace SnapOpen::engine

// The timeline behind a Sequence: tweens and callbacks placed at times, driven in
// timeline order (by time, then in the order they were added). A tween placed here is
// owned and driven by the sequence and no longer runs by itself.
//
// When a step jumps over a callback, the tweens are first brought to the callback's
// moment, so the callback sees the world as it is at its own time; tweens placed at the
// same moment after the callback start only once it has run.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace SnapOpen::engine {

class SequenceCore : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }

  // Each returns false, leaving the timeline as it was, for a tween that cannot be placed:
  // killed, already in a sequence, or containing this one.
  bool Append(const std::shared_ptr<TweenCore>& tween);
  bool Join(const std::shared_ptr<TweenCore>& tween);
  bool Insert(double at, const std::shared_ptr<TweenCore>& tween);
  void AppendCallback(std::function<void()> fn);
  void InsertCallback(double at, std::function<void()> fn);
  void AppendInterval(double seconds);
  void PrependInterval(double seconds);

  double LoopLength() const override { return length_; }
  bool Contains(const TweenCore& other) const override;

 protected:
  void Render(double from, double to, bool include, bool forward, TweenNotify notify) override;
  void KillChildren() override;

 private:
  struct Item {
    double at = 0.0;
    std::shared_ptr<TweenCore> tween;  // or else a callback
    std::function<void()> callback;
    double span = 0.0;  // of the tween, fixed when it was placed
  };
  using Items = std::vector<Item>;

  Items items_;  // sorted by time; equal times in the order added
  double length_ = 0.0;
  double last_ = 0.0;  // where the last tween, callback or interval was placed

  void Place(Item item);
  void Seek(const Items& items, double at);
  bool Advance(const Items& items, std::size_t end, double at, TweenNotify notify, std::uint64_t e);
  bool Retreat(const Items& items, std::size_t callback, double at, TweenNotify notify, std::uint64_t e);
};

}  // namespace SnapOpen::engine

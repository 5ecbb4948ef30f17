// A tween made of other tweens and callbacks on one timeline. Append places at the end,
// Join at the start of whatever was placed last (tween, callback or interval), Insert at
// a given time; a tween placed here is driven by the sequence from then on. Loops repeat
// the whole timeline, Yoyo plays it backwards every other time; callbacks run exactly
// once in every pass, in timeline order, also when a long frame jumps over them. The
// timeline runs linearly: ease the tweens in it, not the sequence.
//
// Build a sequence before it starts playing (on the next frame), and configure each
// tween before placing it: its place on the timeline is fixed then.
#pragma once

#include <functional>
#include <memory>

#include "platform/tween/SequenceCore.h"
#include "platform/tween/Tween.h"

namespace SnapOpen::engine {

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<SequenceCore> core) : Tween(std::move(core)) {}

  // A tween that is empty, killed, already in a sequence or containing this one is ignored.
  Sequence& Append(const Tween& tween);
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float time, const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float time, std::function<void()> fn);

 private:
  SequenceCore* timeline() const { return static_cast<SequenceCore*>(core_.get()); }
};

}  // namespace SnapOpen::engine

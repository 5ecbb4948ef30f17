// A tween of one value read and written through functions: a property of an object, or
// a value handed to a callback. The start is read when the tween leaves its delay.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/tween/TweenCore.h"
#include "platform/tween/TweenMath.h"

namespace SnapOpen::engine {

template <class T>
class ValueTween : public TweenCore {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;
  // Turns the start and the end into the pair actually run between (rotation modes);
  // `given` is the end value as it was passed in.
  using Resolver = std::function<void(T& from, T& to, const T& given)>;

  ValueTween(Getter get, Setter set, T end, float seconds, Resolver resolve = {})
      : get_(std::move(get)), set_(std::move(set)), resolve_(std::move(resolve)), end_(end) {
    duration = std::max(0.f, seconds);
  }

 protected:
  void Begin() override {
    from_ = get_();
    to_ = relative ? tweenmath::Offset(from_, end_) : end_;
    if (resolve_) resolve_(from_, to_, end_);
  }
  void Apply(float eased) override { set_(tweenmath::Mix(from_, to_, eased)); }

 private:
  Getter get_;
  Setter set_;
  Resolver resolve_;
  T end_;
  T from_{};
  T to_{};
};

}  // namespace SnapOpen::engine

// Named easing curves: how a tween's progress (0 → 1 in time) maps to progress in value.
//
// The forms are Robert Penner's: Back overshoots by 1.70158 (×1.525 in-out), Elastic has
// amplitude 1 and period 0.3 (×1.5 in-out). Every curve gives exactly 0 at 0 and 1 at 1,
// so a tween lands exactly on its end value; Back and Elastic leave [0, 1] in between.
#pragma once

namespace SnapOpen::engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// `t` is clamped to [0, 1].
float EaseValue(Ease ease, float t);

}  // namespace SnapOpen::engine

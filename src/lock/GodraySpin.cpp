#include "lock/GodraySpin.h"

#include "platform/core/Node.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

void GodraySpin::Start() {
  if (!godrayObject) return;
  // A whole turn a loop, at an even pace, so the restart of each loop does not show.
  engine::Tweens::LocalRotate(*godrayObject, {0.f, 0.f, 360.f}, kTurnSeconds, engine::RotateMode::FastBeyond360)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1);
}

}  // namespace SnapOpen

/*
 * Moves the text by a linear tween and watches its position each frame to wrap it behind the twin.
 */
#include "app/RepeatTextScrolling.h"

#include "platform/core/Node.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Tweens;

void RepeatTextScrolling::Start() { RepeatScrolling(); }

void RepeatTextScrolling::RepeatScrolling() {
  const float x = node().localPosition.x + (isReverse ? -kScrollDistance : kScrollDistance);
  scroll_ = Tweens::LocalMoveX(node(), x, speed).SetEase(engine::Ease::Linear).SetLink(*this);
}

void RepeatTextScrolling::Update(float) {
  const float x = node().localPosition.x;
  if (!(isReverse ? x < -kBandEdge : x > kBandEdge) || !otherText) return;
  // The old tween would pull the text back from its new place. Example: twin at 0 and 1600 wide
  // puts this text at -1600, heading for 2400.
  scroll_.Kill();
  const engine::Node& twin = otherText->node();
  const float width = otherText->preferredWidth();
  node().localPosition.x = isReverse ? twin.localPosition.x + width : twin.localPosition.x - width;
  RepeatScrolling();
}

}  // namespace SnapOpen

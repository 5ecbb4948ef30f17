/*
 * Plays the cinematic moment by tweening the game canvas, the bars and the flash side by side
 * after one shared delay. Start has to run first, because it gathers the nodes that are resized.
 */
#include "lock/ExtraEffectsCanvas.h"

#include "platform/core/Node.h"
#include "platform/render/CanvasGroup.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {

void CollectSubtree(engine::Node& node, std::vector<engine::Node*>& out) {
  out.push_back(&node);
  for (std::size_t i = 0; i < node.childCount(); ++i) CollectSubtree(node.GetChild(i), out);
}

}  // namespace

void ExtraEffectsCanvas::Start() {
  barsRects.clear();
  if (cinematicBarsHolder) CollectSubtree(*cinematicBarsHolder, barsRects);
}

void ExtraEffectsCanvas::CinematicPop(bool show, float delay) {
  using engine::Tweens;
  const float duration = cinematicTransitionDuration;
  if (gameCanvas) Tweens::Fade(*gameCanvas, show ? 0.f : 1.f, duration).SetDelay(delay);
  // Each node keeps its width and only its height changes.
  for (engine::Node* rect : barsRects)
    Tweens::Size(*rect, {rect->rect.sizeDelta.x, show ? kBarHeight : 0.f}, duration).SetDelay(delay);
  // The flash belongs to the way in; it lasts 0.2 s up and 0.2 s down.
  if (show && flashCanvas) {
    Tweens::Sequence()
        .Append(Tweens::Fade(*flashCanvas, kFlashAlpha, kFlashSeconds))
        .Append(Tweens::Fade(*flashCanvas, 0.f, kFlashSeconds))
        .SetDelay(delay);
  }
}

}  // namespace SnapOpen

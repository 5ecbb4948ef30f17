/*
 * Press and release each replace the running scale tween with a new one, provided the control
 * found in Awake is interactable at that moment. The flag is read afresh each time, so switching
 * the control off takes effect at once.
 */
#include "app/ButtonBounce.h"

#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/Toggle.h"
#include "platform/tween/Tweens.h"
#include "services/SoundManager.h"

namespace SnapOpen {

void ButtonBounce::Awake() {
  // A button wins over a toggle when the node has both.
  if (auto* b = node().GetComponent<engine::Button>())
    button = b;
  else if (auto* t = node().GetComponent<engine::Toggle>())
    button = t;
  startingScale = node().localScale;
}

bool ButtonBounce::Interactable() const {
  if (auto* b = dynamic_cast<engine::Button*>(button)) return b->interactable;
  if (auto* t = dynamic_cast<engine::Toggle*>(button)) return t->interactable;
  // Without a control there is neither bounce nor click.
  return false;
}

void ButtonBounce::OnPointerDown(const engine::PointerEvent&) {
  if (!Interactable()) return;
  if (SoundManager::instance) SoundManager::instance->PlaySound("uiClick", SoundManager::kEffectsGroup, 1.f, false, 1.f);
  BounceTo(kPressedScale);
}

void ButtonBounce::OnPointerUp(const engine::PointerEvent&) {
  if (!Interactable()) return;
  BounceTo(1.f);
}

void ButtonBounce::BounceTo(float scale) {
  // The earlier tween is finished first, so a quick tap never leaves two tweens driving the same
  // scale.
  bounce.Complete();
  // Absolute scales, whatever the node started at: the bounce is made for unit-scale controls.
  bounce = engine::Tweens::Scale(node(), scale, kBounceSeconds);
}

}  // namespace SnapOpen

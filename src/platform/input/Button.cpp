/*
 * Tracks presses whatever interactable says; that flag is checked only when the click arrives.
 */
#include "platform/input/Button.h"

namespace SnapOpen::engine {

void Button::OnPointerDown(const PointerEvent&) { pressed_ = true; }

void Button::OnPointerUp(const PointerEvent&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEvent&) {
  if (interactable) onClick.Invoke();
}

}  // namespace SnapOpen::engine

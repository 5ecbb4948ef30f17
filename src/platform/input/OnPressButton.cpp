/*
 * Raises onPointerDown for each press received while interactable is set.
 */
#include "platform/input/OnPressButton.h"

namespace SnapOpen::engine {

void OnPressButton::OnPointerDown(const PointerEvent&) {
  if (interactable) onPointerDown.Invoke();
}

}  // namespace SnapOpen::engine

/*
 * A press on an interactable button records its moment, then notifies listeners.
 */
#include "platform/input/OnPressButton.h"

namespace SnapOpen::engine {

void OnPressButton::OnPointerDown(const PointerEvent& event) {
  if (!interactable) return;
  pressTime = event.time;
  onPointerDown.Invoke();
}

}  // namespace SnapOpen::engine

/*
 * Flips, stores and reports an on/off state: the click goes through SetIsOn, which ignores an
 * unchanged value before notifying listeners.
 */
#include "platform/input/Toggle.h"

#include "platform/render/Graphic.h"

namespace SnapOpen::engine {

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (graphic) graphic->SetEnabled(on);
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (interactable) SetIsOn(!isOn_);
}

}  // namespace SnapOpen::engine

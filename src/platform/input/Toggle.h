// An on/off switch flipped by a click. `onValueChanged` reports every change made by a
// click or by SetIsOn; the optional `graphic` (a check mark) is shown only while on.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/IPointerHandler.h"

namespace SnapOpen::engine {

class Graphic;

class Toggle : public Component, public IPointerHandler {
 public:
  bool interactable = true;
  Graphic* graphic = nullptr;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEvent&) override;

 protected:
  void Start() override { SetIsOnWithoutNotify(isOn_); }

 private:
  bool isOn_ = false;
};

}  // namespace SnapOpen::engine

// A button that acts the moment a press lands on it, not on release: the lock's tap.
// With `acceptsKeys`, Space, Enter and a gamepad's A press it too, when it is the
// top-most such button on screen.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/IPointerHandler.h"

namespace SnapOpen::engine {

class OnPressButton : public Component, public IPointerHandler {
 public:
  bool interactable = true;
  bool acceptsKeys = false;
  Event<> onPointerDown;
  // The moment of the press being raised (PointerEvent::time), for listeners that judge
  // it in time.
  double pressTime = 0.0;

  void OnPointerDown(const PointerEvent&) override;
};

}  // namespace SnapOpen::engine

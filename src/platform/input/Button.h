// A push button: `onClick` fires when a press goes down on it and lifts on it again.
// Not interactable, it still takes presses (so nothing below reacts) but does nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/IPointerHandler.h"

namespace SnapOpen::engine {

class Button : public Component, public IPointerHandler {
 public:
  bool interactable = true;
  Event<> onClick;

  // Held down right now (for a pressed look).
  bool isPressed() const { return pressed_; }

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace SnapOpen::engine

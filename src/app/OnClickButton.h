// Turns any drawn object into something clickable without making it a button: a press
// that lifts on the same object raises `onPointerClick`.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/IPointerHandler.h"

namespace SnapOpen {

class OnClickButton : public engine::Component, public engine::IPointerHandler {
 public:
  engine::Event<> onPointerClick;

  void OnPointerClick(const engine::PointerEvent&) override { onPointerClick.Invoke(); }
};

}  // namespace SnapOpen

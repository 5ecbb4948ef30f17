// A plain scale bounce for a control that is not a bubble button (a toggle, a slider
// knob): it shrinks to 0.9 while pressed and grows back to 1 on release, with a click.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/input/IPointerHandler.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

class ButtonBounce : public engine::Component, public engine::IPointerHandler {
 public:
  static constexpr float kPressedScale = .9f;
  static constexpr float kBounceSeconds = .2f;

  // Its interactable flag gates the bounce: a button or a toggle on the same node.
  engine::Component* button = nullptr;
  glm::vec3 startingScale{1.f};
  engine::Tween bounce;

  void OnPointerDown(const engine::PointerEvent&) override;
  void OnPointerUp(const engine::PointerEvent&) override;

 protected:
  void Awake() override;

 private:
  bool Interactable() const;
  void BounceTo(float scale);
};

}  // namespace SnapOpen

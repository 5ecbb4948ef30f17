// What a component implements to receive pointer presses routed to its node (or to a
// node below it that has no handler of its own). Down comes when a press lands on it,
// Up when that press lifts (wherever it lifts), Click after Up when it lifted on the
// same element.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

namespace SnapOpen::engine {

struct PointerEvent {
  glm::vec2 position{0.f};     // screen pixels
  std::int64_t pointerId = 0;  // a finger, the mouse, the keyboard, or an injected pointer
  // Game seconds (the engine's clock) at which the press happened: between the last
  // frame and this one, so a tap is judged at its moment, not at the frame's.
  double time = 0.0;
};

class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace SnapOpen::engine

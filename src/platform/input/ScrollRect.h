// A scroll view: dragging inside its viewport moves its content (by the content's
// anchored position) along the axes it allows. Let go, the content keeps its speed and
// slows down by `decelerationRate` (the part of the speed kept after one second);
// Elastic content pulled past its edges follows with resistance and springs back,
// Clamped content stops at them, Unrestricted content has no edges at all.
//
// Content smaller than the viewport rests against the viewport's top (vertical) or left
// (horizontal) edge. Content is a child of the viewport node. With `cullOutside`, the
// content's children wholly outside the viewport are made inactive, so long lists
// cost only what shows.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/IDragHandler.h"

namespace SnapOpen::engine {

class Node;

class ScrollRect : public Component, public IDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Node* content = nullptr;
  Node* viewport = nullptr;  // the node whose rectangle is the visible window; this node when null
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds a spring-back takes, about
  bool inertia = true;
  bool cullOutside = false;
  float decelerationRate = 0.135f;
  // Canvas units per second; set it to fling the content.
  glm::vec2 velocity{0.f};
  // The content's anchored position after every change.
  Event<glm::vec2> onValueChanged;

  bool dragging() const { return dragging_; }
  void StopMovement() { velocity = glm::vec2(0.f); }
  // How far the content would have to move to be within its edges (zero when it is).
  glm::vec2 Overshoot() const;

  void OnBeginDrag(const DragEvent& event) override;
  void OnDrag(const DragEvent& event) override;
  void OnEndDrag(const DragEvent& event) override;

 protected:
  void Update(float deltaTime) override;
  void OnDisable() override;

 private:
  bool dragging_ = false;
  glm::vec2 pointerTravel_{0.f};  // canvas units since the drag began
  glm::vec2 contentStart_{0.f};
  glm::vec2 previous_{0.f};

  // What keeps the content within its edges at a position, and the viewport's size.
  struct Fit {
    glm::vec2 offset{0.f};
    glm::vec2 viewSize{0.f};
  };

  Node& View() const;
  Fit FitAt(glm::vec2 position) const;
  void SetPosition(glm::vec2 position);
  void Cull();
  glm::vec2 Position() const;
};

}  // namespace SnapOpen::engine

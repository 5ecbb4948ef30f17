// Lays out user-interface nodes. A node's local space has its origin at its pivot, in
// canvas units, y up; its rectangle is placed in its parent's rectangle by anchors,
// pivot, anchored position and size delta, then rotated and scaled about the pivot
// by its local Euler angles and scale (a local position adds a further offset).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/core/RectTransform.h"
#include "platform/render/Rect.h"

namespace SnapOpen::engine {

class Node;

// Where a node is drawn: its local space → screen pixels, and its laid-out rectangle
// in that local space (empty for world-space nodes).
struct NodeFrame {
  glm::mat4 toScreen{1.f};
  Rect rect{};
};

class RectLayout {
 public:
  struct Placement {
    glm::vec2 pivot{0.f};  // the node's pivot point in its parent's space
    Rect rect;             // the node's rectangle in its own space (pivot at the origin)
  };

  // Places `layout` inside `parent`, a rectangle in the parent's space.
  static Placement Place(const RectTransform& layout, const Rect& parent);
  // The node's local space → its parent's, for a given placement.
  static glm::mat4 ToParent(const Node& node, const Placement& placement);
  // A child's frame from its parent's.
  static NodeFrame ChildFrame(const Node& child, const NodeFrame& parent);
};

}  // namespace SnapOpen::engine

// Where user-interface nodes sit relative to one another: points in a root canvas's
// space (canvas units, y up, origin at the centre) and back into a node's own space,
// found through the same layout the renderer uses, so no frame has to be drawn first.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace SnapOpen {

namespace engine {
class Node;
}

class UiSpace {
 public:
  UiSpace() = delete;

  // The node's local space (origin at its pivot) → the space of the canvas above it.
  // A node under no canvas is laid out as if its top ancestor were one.
  static glm::mat4 ToCanvas(const engine::Node& node);
  // The height of the canvas above the node as last laid out (the window's, in canvas
  // units): how far a panel slides to leave the screen whatever its shape.
  static float CanvasHeight(const engine::Node& node);
  // The node's pivot in its canvas's space.
  static glm::vec2 CanvasPosition(const engine::Node& node);
  // The anchored position that puts a child of `parent` with the given anchors and pivot
  // on a point of the canvas space.
  static glm::vec2 AnchoredPositionFor(const engine::Node& child, const engine::Node& parent, glm::vec2 canvasPoint);
};

}  // namespace SnapOpen

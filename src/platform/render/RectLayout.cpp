/*
 * Turns anchors, pivot and size delta into a rectangle around the node's own pivot, and into the
 * matrix that sets that pivot in the parent.
 */
#include "platform/render/RectLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Node.h"

namespace SnapOpen::engine {

RectLayout::Placement RectLayout::Place(const RectTransform& layout, const Rect& parent) {
  glm::vec2 parentSize = parent.size();
  glm::vec2 anchorMin = parent.min + layout.anchorMin * parentSize;
  glm::vec2 anchorMax = parent.min + layout.anchorMax * parentSize;
  // Anchors 0 and 1 in a parent 400 wide with a size delta of -20 give 380; equal anchors leave
  // the size delta alone.
  glm::vec2 size = anchorMax - anchorMin + layout.sizeDelta;
  Placement p;
  p.pivot = anchorMin + (anchorMax - anchorMin) * layout.pivot + layout.anchoredPosition;
  p.rect.min = -layout.pivot * size;
  p.rect.max = (glm::vec2(1.f) - layout.pivot) * size;
  return p;
}

glm::mat4 RectLayout::ToParent(const Node& node, const Placement& placement) {
  return glm::translate(glm::mat4(1.f), glm::vec3(placement.pivot, 0.f)) * node.LocalMatrix();
}

NodeFrame RectLayout::ChildFrame(const Node& child, const NodeFrame& parent) {
  Placement p = Place(child.rect, parent.rect);
  return {parent.toScreen * ToParent(child, p), p.rect};
}

}  // namespace SnapOpen::engine

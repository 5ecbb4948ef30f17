/*
 * Repeats the layout from the canvas down to a node and turns the outcome into positions. Lay does
 * the walk; ToCanvas and CanvasPosition read its matrix, while AnchoredPositionFor inverts the
 * parent's matrix to go the other way. Nothing is cached, so every call walks the ancestors again.
 */
#include "app/UiSpace.h"

#include <glm/matrix.hpp>
#include <vector>

#include "platform/core/Node.h"
#include "platform/render/Canvas.h"
#include "platform/render/RectLayout.h"

namespace SnapOpen {

namespace {

struct Laid {
  glm::mat4 toCanvas{1.f};
  engine::Rect rect = engine::Canvas::ReferenceRect();
};

// Walks down from the node just below the canvas (or the top ancestor) to `node`.
Laid Lay(const engine::Node& node) {
  std::vector<const engine::Node*> chain;
  const engine::Node* n = &node;
  for (; n && !n->GetComponent<engine::Canvas>(); n = n->parent()) chain.push_back(n);
  Laid laid;
  if (n) laid.rect = n->GetComponent<engine::Canvas>()->rect();
  // The chain was gathered upwards, so it is read in reverse: a node can be placed only once its
  // parent's rect is known.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto placement = engine::RectLayout::Place((*it)->rect, laid.rect);
    laid.toCanvas = laid.toCanvas * engine::RectLayout::ToParent(**it, placement);
    laid.rect = placement.rect;
  }
  return laid;
}

}  // namespace

glm::mat4 UiSpace::ToCanvas(const engine::Node& node) { return Lay(node).toCanvas; }

float UiSpace::CanvasHeight(const engine::Node& node) {
  for (const engine::Node* n = &node; n; n = n->parent())
    if (const auto* canvas = n->GetComponent<engine::Canvas>()) return canvas->rect().size().y;
  return engine::Canvas::kReferenceSize.y;
}

glm::vec2 UiSpace::CanvasPosition(const engine::Node& node) {
  return glm::vec2(ToCanvas(node) * glm::vec4(0.f, 0.f, 0.f, 1.f));
}

glm::vec2 UiSpace::AnchoredPositionFor(const engine::Node& child, const engine::Node& parent, glm::vec2 canvasPoint) {
  Laid laidParent = Lay(parent);
  glm::vec2 local = glm::vec2(glm::inverse(laidParent.toCanvas) * glm::vec4(canvasPoint, 0.f, 1.f));
  engine::RectTransform atAnchor = child.rect;
  // With a zero offset, Place yields the point the anchors give. A target at local x 30 and an
  // anchor point at -20 then need an anchored x of 50.
  atAnchor.anchoredPosition = {0.f, 0.f};
  glm::vec2 anchorPoint = engine::RectLayout::Place(atAnchor, laidParent.rect).pivot;
  return local - anchorPoint;
}

}  // namespace SnapOpen

/*
 * Turns an image's settings into triangles for one frame. Drawing first picks the rectangle, then
 * the two colours, then builds a mesh in the node's local space and sends it through the paint to
 * the draw list. The hit bounds come by another path: with no draw context at hand, they lay the
 * node out again from its canvas downwards.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/Node.h"
#include "platform/render/Canvas.h"

namespace SnapOpen::engine {

ShapeMesh Image::Mesh(const Rect& rect, const glm::mat4& toScreen) const {
  float fill = std::clamp(fillAmount, 0.f, 1.f);
  if (fill <= 0.f) return {};
  glm::vec2 centre = rect.center(), radii = rect.size() * 0.5f;
  float start = glm::radians(fillOrigin);
  // Angles grow counter-clockwise, so a clockwise fill has a negative sweep: 0.25 from an origin
  // of 90 gives -90 degrees, from the top round to the right.
  float sweep = glm::radians(360.f * fill) * (fillClockwise ? -1.f : 1.f);
  int segments = ShapeMesh::SegmentsFor(std::max(radii.x, radii.y), toScreen);
  switch (shape) {
    case Shape::Ring:
      return ShapeMesh::Arc(centre, radii, thickness, start, sweep,
                            ShapeMesh::SegmentsFor(std::max(radii.x, radii.y), toScreen, sweep), roundCaps);
    case Shape::Circle: {
      auto contour = ShapeMesh::EllipseContour(centre, radii, segments);
      return fill < 1.f ? ShapeMesh::Pie(centre, contour, start, sweep) : ShapeMesh::Fan(centre, contour);
    }
    case Shape::Rect:
      break;
  }
  // Each corner is a quarter of an ellipse: a count of 32 gives 8 segments a corner, and one below
  // 4 would divide to 0, hence the floor of 1.
  int cornerSegments = std::max(1, ShapeMesh::SegmentsFor(cornerRadius, toScreen) / 4);
  auto contour = ShapeMesh::RoundedRectContour(rect, cornerRadius, cornerSegments);
  return fill < 1.f ? ShapeMesh::Pie(centre, contour, start, sweep) : ShapeMesh::Fan(centre, contour);
}

Rect Image::DrawnRect(const DrawContext& context) const {
  if (!coversWindow) return context.rect;
  // The output's corners in the node's own space; a node is never turned on its canvas
  // so far that they stop being opposite corners.
  const glm::mat4 toLocal = glm::inverse(context.toScreen);
  const glm::vec2 a(toLocal * glm::vec4(0.f, 0.f, 0.f, 1.f));
  const glm::vec2 b(toLocal * glm::vec4(context.screenSize, 0.f, 1.f));
  // Local y runs up and pixel rows run down, so the first corner has the larger y; sorting per
  // axis restores min below max.
  return {glm::min(a, b), glm::max(a, b)};
}

void Image::Draw(DrawContext& context) {
  const Rect rect = DrawnRect(context);
  Color start = color, end = gradientColor;
  if (gradient != Gradient::None && material) {
    start = material->GetColor("_Color0", start);
    end = material->GetColor("_Color1", end);
  }
  Paint paint = Paint::Over(rect, gradient, Tinted(start, context.alpha), Tinted(end, context.alpha));
  if (texture) paint.texture = texture->id();
  Mesh(rect, context.toScreen).Draw(context.list, context.toScreen, paint);
}

void Image::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  if (coversWindow) {
    min = glm::vec2(-1e30f);
    max = glm::vec2(1e30f);
    return;
  }
  // The node's rectangle as laid out through its ancestors up to the canvas.
  std::vector<const Node*> chain;
  const Node* n = &node();
  for (; n && !n->GetComponent<Canvas>(); n = n->parent()) chain.push_back(n);
  Rect rect = n ? n->GetComponent<Canvas>()->rect() : Canvas::ReferenceRect();
  // The chain was gathered from the node upwards, so it is walked backwards: each ancestor's
  // rectangle must exist before its child is placed in it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = RectLayout::Place((*it)->rect, rect).rect;
  min = rect.min;
  max = rect.max;
}

}  // namespace SnapOpen::engine

/*
 * Turns each drawing call into one HatShape component on the sketch's node. The public shape
 * methods choose only the geometry and offset, and Add creates the component and gives it its
 * colours and sorting order. Part opens a child node with a sketch of its own, so turning or
 * moving that node carries its shapes along.
 */
#include "hats/HatSketch.h"

#include "hats/HatPath.h"
#include "platform/core/Node.h"

namespace SnapOpen {

HatSketch HatSketch::Part(std::string name, glm::vec2 at, float degrees) const {
  engine::Node& child = node_->CreateChild(std::move(name));
  child.localPosition = {at, 0.f};
  child.localEulerAngles = {0.f, 0.f, degrees};
  return HatSketch(child, sortingOrder_);
}

HatShape& HatSketch::Circle(glm::vec2 center, float radius, Fill fill) const {
  return Add(HatShape::Circle{radius}, center, fill);
}

HatShape& HatSketch::Ellipse(glm::vec2 center, glm::vec2 radii, Fill fill) const {
  // The points are built around the origin because Add takes the centre as the offset; using it in
  // both places would shift the ellipse twice.
  return Add(HatShape::Polygon{HatPath::Ellipse({0.f, 0.f}, radii)}, center, fill);
}

HatShape& HatSketch::Box(glm::vec2 center, glm::vec2 size, float cornerRadius, Fill fill) const {
  return Add(HatShape::RoundedRect{size, cornerRadius}, center, fill);
}

HatShape& HatSketch::Outline(std::vector<glm::vec2> corners, Fill fill) const {
  // The corners are already in the node's coordinates, so the offset stays zero.
  return Add(HatShape::Polygon{std::move(corners)}, {0.f, 0.f}, fill);
}

HatShape& HatSketch::Line(glm::vec2 from, glm::vec2 to, float width, Fill fill) const {
  return Add(HatShape::Capsule{from, to, width}, {0.f, 0.f}, fill);
}

HatShape& HatSketch::Ring(glm::vec2 center, float radius, float thickness, Fill fill) const {
  return Add(HatShape::Ring{radius, thickness}, center, fill);
}

HatShape& HatSketch::Arc(glm::vec2 center, float radius, float thickness, float startDegrees, float sweepDegrees,
                         Fill fill) const {
  return Add(HatShape::Arc{radius, thickness, startDegrees, sweepDegrees, true}, center, fill);
}

HatShape& HatSketch::Star(glm::vec2 center, int points, float outerRadius, float innerRadius, Fill fill) const {
  return Add(HatShape::Star{points, outerRadius, innerRadius}, center, fill);
}

HatShape& HatSketch::Add(HatShape::Shape shape, glm::vec2 offset, const Fill& fill) const {
  auto& s = node_->AddComponent<HatShape>();
  s.shape = std::move(shape);
  s.offset = offset;
  s.color = fill.from;
  // For a solid fill `to` equals `from`, so both colours match.
  s.gradientColor = fill.to;
  s.gradient = fill.gradient;
  s.sortingOrder = sortingOrder_;
  return s;
}

}  // namespace SnapOpen

/*
 * Builds paints and evaluates them at a point: the position becomes a factor along an axis or a
 * radius, which then picks a colour between start and end.
 */
#include "platform/render/Paint.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace SnapOpen::engine {

Paint Paint::Solid(Color color) {
  Paint p;
  p.start = p.end = color;
  return p;
}

Paint Paint::Over(const Rect& bounds, Gradient gradient, Color start, Color end) {
  Paint p;
  p.gradient = gradient;
  p.start = start;
  p.end = end;
  p.uvRect = bounds;
  switch (gradient) {
    case Gradient::None:
      p.end = start;
      break;
    case Gradient::Vertical:
      p.from = {bounds.center().x, bounds.min.y};
      p.to = {bounds.center().x, bounds.max.y};
      break;
    case Gradient::Horizontal:
      p.from = {bounds.min.x, bounds.center().y};
      p.to = {bounds.max.x, bounds.center().y};
      break;
    case Gradient::Radial:
      p.from = bounds.center();
      // The tiny minimum keeps ColorAt from dividing by zero in a flat or empty rectangle.
      p.radii = glm::max(bounds.size() * 0.5f, glm::vec2(1e-6f));
      break;
  }
  return p;
}

Color Paint::ColorAt(glm::vec2 p) const {
  float t = 0.f;
  switch (gradient) {
    case Gradient::None:
      return start;
    case Gradient::Vertical:
    case Gradient::Horizontal: {
      glm::vec2 axis = to - from;
      float len2 = glm::dot(axis, axis);
      // Projects the point onto the axis: from y 0 to y 100, a point at y 25 gives 2500 / 10000 =
      // 0.25.
      t = len2 > 0.f ? glm::dot(p - from, axis) / len2 : 0.f;
      break;
    }
    case Gradient::Radial:
      t = glm::length((p - from) / radii);
      break;
  }
  return Color::Lerp(start, end, std::clamp(t, 0.f, 1.f));
}

glm::vec2 Paint::UvAt(glm::vec2 p) const {
  glm::vec2 size = uvRect.size();
  if (size.x == 0.f || size.y == 0.f) return {0.f, 0.f};
  // v is measured down from max.y, because the texture's top row lies there.
  return {(p.x - uvRect.min.x) / size.x, (uvRect.max.y - p.y) / size.y};
}

}  // namespace SnapOpen::engine

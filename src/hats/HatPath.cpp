/*
 * Turns pen strokes into the corners of a polygon. The strokes append to one shared list and carry
 * on from its last corner, so the order of the calls is the order of the outline. Mirrored then
 * leaves that list as it is and returns a closed copy.
 */
#include "hats/HatPath.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace SnapOpen {

HatPath& HatPath::LineTo(glm::vec2 p) {
  points_.push_back(p);
  return *this;
}

HatPath& HatPath::QuadTo(glm::vec2 control, glm::vec2 p, int segments) {
  const glm::vec2 a = points_.back();
  // Step 0 would repeat the corner already stored, so sampling starts at 1; the last step has t =
  // 1 and lands exactly on p.
  for (int i = 1; i <= segments; ++i) {
    const float t = static_cast<float>(i) / segments, u = 1.f - t;
    points_.push_back(u * u * a + 2.f * u * t * control + t * t * p);
  }
  return *this;
}

HatPath& HatPath::CubicTo(glm::vec2 c1, glm::vec2 c2, glm::vec2 p, int segments) {
  const glm::vec2 a = points_.back();
  for (int i = 1; i <= segments; ++i) {
    const float t = static_cast<float>(i) / segments, u = 1.f - t;
    points_.push_back(u * u * u * a + 3.f * u * u * t * c1 + 3.f * u * t * t * c2 + t * t * t * p);
  }
  return *this;
}

HatPath& HatPath::ArcAround(glm::vec2 center, glm::vec2 radii, float fromDegrees, float toDegrees, int segments) {
  for (int i = 0; i <= segments; ++i) {
    const float a = glm::radians(fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i) / segments);
    const glm::vec2 p = center + radii * glm::vec2(std::cos(a), std::sin(a));
    // Drops a point that coincides with the last corner, such as an arc starting where the pen
    // stands, to avoid zero-length edges.
    if (glm::length(p - points_.back()) > 1e-6f) points_.push_back(p);
  }
  return *this;
}

std::vector<glm::vec2> HatPath::Mirrored() const {
  std::vector<glm::vec2> outline = points_;
  // The ends on the centre line are shared with the mirror; skip them there.
  for (std::size_t i = points_.size(); i-- > 0;) {
    // For example (0,1), (1,0), (0,-1) gains only (-1,0).
    const glm::vec2 p = points_[i];
    if ((i == 0 || i + 1 == points_.size()) && std::abs(p.x) < 1e-6f) continue;
    outline.push_back({-p.x, p.y});
  }
  return outline;
}

std::vector<glm::vec2> HatPath::Ellipse(glm::vec2 center, glm::vec2 radii, int segments) {
  std::vector<glm::vec2> outline;
  for (int i = 0; i < segments; ++i) {
    const float a = glm::radians(360.f * static_cast<float>(i) / segments);
    outline.push_back(center + radii * glm::vec2(std::cos(a), std::sin(a)));
  }
  return outline;
}

}  // namespace SnapOpen

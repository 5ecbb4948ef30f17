// Outlines for hat shapes, drawn like a pen: straight lines, curves and arcs sampled
// into the corner list of a polygon. Most hats are symmetric, so a path can be drawn
// as its right half only, from the top of the centre line down to its bottom, and
// mirrored into the whole outline.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

namespace SnapOpen {

class HatPath {
 public:
  explicit HatPath(glm::vec2 start) : points_{start} {}

  HatPath& LineTo(glm::vec2 p);
  HatPath& QuadTo(glm::vec2 control, glm::vec2 p, int segments = 12);
  HatPath& CubicTo(glm::vec2 c1, glm::vec2 c2, glm::vec2 p, int segments = 16);
  // Along the ellipse about `center` from `fromDegrees` to `toDegrees` (counter-
  // clockwise when growing), starting with a line to the arc's first point.
  HatPath& ArcAround(glm::vec2 center, glm::vec2 radii, float fromDegrees, float toDegrees, int segments = 16);

  const std::vector<glm::vec2>& points() const { return points_; }
  // The path followed by its mirror image across x = 0, walked back: a right half
  // from the top of the centre line to its bottom becomes the whole outline.
  std::vector<glm::vec2> Mirrored() const;

  // A closed ellipse outline.
  static std::vector<glm::vec2> Ellipse(glm::vec2 center, glm::vec2 radii, int segments = 40);

 private:
  std::vector<glm::vec2> points_;
};

}  // namespace SnapOpen

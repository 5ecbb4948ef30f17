// A flat shape as triangles plus the closed outlines around it, in the shape's own
// units (y up). Drawing projects the points to the screen first and only then grows a
// one-pixel ring fading to transparent along each outline, so edges stay smooth and
// one pixel soft at any scale or tilt, even on a lock turned edge-on.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Paint.h"
#include "platform/render/Rect.h"

namespace SnapOpen::engine {

class ShapeMesh {
 public:
  std::vector<glm::vec2> points;
  std::vector<std::uint32_t> triangles;              // indices into points, three a triangle
  std::vector<std::vector<std::uint32_t>> outlines;  // closed loops with the shape on their left

  // Closed, counter-clockwise contours.
  static std::vector<glm::vec2> EllipseContour(glm::vec2 center, glm::vec2 radii, int segments);
  static std::vector<glm::vec2> RoundedRectContour(const Rect& rect, float cornerRadius, int cornerSegments);
  // Alternating outer and inner corners, the first pointing up.
  static std::vector<glm::vec2> StarContour(glm::vec2 center, int points, float outerRadius, float innerRadius);
  // A thick segment with round ends (`from` == `to` gives a circle).
  static std::vector<glm::vec2> CapsuleContour(glm::vec2 from, glm::vec2 to, float radius, int segments);

  // Fills a contour that every ray from `center` crosses once (convex shapes, stars).
  static ShapeMesh Fan(glm::vec2 center, const std::vector<glm::vec2>& contour);
  // The slice of such a contour swept about `center` from `startRadians` through
  // `sweepRadians` (positive counter-clockwise): the radial fill of a progress dial.
  static ShapeMesh Pie(glm::vec2 center, const std::vector<glm::vec2>& contour, float startRadians, float sweepRadians);
  // Any simple polygon, in either winding, concave ones too.
  static ShapeMesh Polygon(const std::vector<glm::vec2>& corners);
  // A band `thickness` wide just inside the ellipse `radii`, swept from `startRadians`
  // through `sweepRadians`; a whole turn is a ring. Round caps close an open band.
  static ShapeMesh Arc(glm::vec2 center, glm::vec2 radii, float thickness, float startRadians, float sweepRadians,
                       int segments, bool roundCaps = false);

  Rect Bounds() const;
  std::size_t triangleCount() const { return triangles.size() / 3; }
  bool empty() const { return triangles.empty(); }

  // Appends the shape through `toScreen` (shape units → pixels) coloured by `paint`,
  // with a ring `feather` pixels wide fading out along the outlines (0 for none).
  void Draw(DrawList& list, const glm::mat4& toScreen, const Paint& paint, float feather = 1.f) const;

  // Segments for a curve of `radius` shape units drawn through `toScreen`, so the
  // polygon stays within a third of a pixel of the true curve.
  static int SegmentsFor(float radius, const glm::mat4& toScreen, float sweepRadians = 6.2831853f);
};

}  // namespace SnapOpen::engine

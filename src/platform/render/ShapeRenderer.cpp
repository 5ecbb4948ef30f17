/*
 * Turns the chosen shape into triangles and uses that geometry for drawing, bounds and hit tests.
 * Each call builds a new mesh and keeps nothing, so a change to the shape or its offset shows at
 * the next call. Drawing picks curve segments for the real screen transform, while bounds and hits
 * use one fixed scale and so do not vary with the view.
 */
#include "platform/render/ShapeRenderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>
#include <type_traits>

namespace SnapOpen::engine {

namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Hit-testing tessellates the shape as if one unit were 64 pixels.
glm::mat4 HitScale() { return glm::scale(glm::mat4(1.f), glm::vec3(64.f)); }

}  // namespace

ShapeMesh ShapeRenderer::Mesh(const glm::mat4& toScreen) const {
  const glm::vec2 c = offset;
  auto segments = [&](float radius, float sweep = glm::radians(360.f)) {
    return ShapeMesh::SegmentsFor(radius, toScreen, sweep);
  };
  return std::visit(
      [&](const auto& s) -> ShapeMesh {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Circle>) {
          return ShapeMesh::Fan(c, ShapeMesh::EllipseContour(c, glm::vec2(s.radius), segments(s.radius)));
        } else if constexpr (std::is_same_v<T, Ring>) {
          return ShapeMesh::Arc(c, glm::vec2(s.radius), s.thickness, 0.f, glm::radians(360.f), segments(s.radius));
        } else if constexpr (std::is_same_v<T, Arc>) {
          float sweep = glm::radians(std::clamp(s.sweepDegrees, -360.f, 360.f));
          return ShapeMesh::Arc(c, glm::vec2(s.radius), s.thickness, glm::radians(s.startDegrees), sweep,
                                segments(s.radius, sweep), s.roundCaps);
        } else if constexpr (std::is_same_v<T, RoundedRect>) {
          Rect rect{c - s.size * 0.5f, c + s.size * 0.5f};
          // A whole turn's segments are split among four corners, so 30 gives 7 each; below 4 the
          // division yields 0, hence the minimum of one.
          int cornerSegments = std::max(1, segments(s.cornerRadius) / 4);
          return ShapeMesh::Fan(c, ShapeMesh::RoundedRectContour(rect, s.cornerRadius, cornerSegments));
        } else if constexpr (std::is_same_v<T, Polygon>) {
          std::vector<glm::vec2> points(s.points);
          for (auto& p : points) p += c;
          return ShapeMesh::Polygon(points);
        } else if constexpr (std::is_same_v<T, Capsule>) {
          float radius = s.width * 0.5f;
          // The midpoint lies inside the contour, as Fan needs a centre whose rays each cross it
          // once.
          return ShapeMesh::Fan(c + (s.from + s.to) * 0.5f,
                                ShapeMesh::CapsuleContour(c + s.from, c + s.to, radius, segments(radius)));
        } else {
          // Only Star is left here; an alternative added to the variant needs its own branch
          // above, or it falls into this one.
          return ShapeMesh::Fan(c, ShapeMesh::StarContour(c, s.points, s.outerRadius, s.innerRadius));
        }
      },
      shape);
}

void ShapeRenderer::Draw(DrawContext& context) {
  ShapeMesh mesh = Mesh(context.toScreen);
  Paint paint =
      Paint::Over(mesh.Bounds(), gradient, Tinted(color, context.alpha), Tinted(gradientColor, context.alpha));
  mesh.Draw(context.list, context.toScreen, paint, feather);
}

void ShapeRenderer::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  Rect bounds = Mesh(HitScale()).Bounds();
  min = bounds.min;
  max = bounds.max;
}

bool ShapeRenderer::Raycast(glm::vec2 p) const {
  ShapeMesh mesh = Mesh(HitScale());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    glm::vec2 a = mesh.points[mesh.triangles[t]], b = mesh.points[mesh.triangles[t + 1]],
              c = mesh.points[mesh.triangles[t + 2]];
    // Each value tells on which side of an edge the point lies. For (0,0), (1,0), (0,1) the point
    // (0.25,0.25) gives 0.25, 0.5, 0.25, a hit; (1,1) gives 1, -1, 1, a miss. Only mixed signs
    // miss, so either winding works and a point on an edge hits.
    float d1 = Cross(b - a, p - a), d2 = Cross(c - b, p - b), d3 = Cross(a - c, p - c);
    bool anyNegative = d1 < 0.f || d2 < 0.f || d3<0.f, anyPositive = d1> 0.f || d2 > 0.f || d3 > 0.f;
    if (!(anyNegative && anyPositive)) return true;
  }
  return false;
}

}  // namespace SnapOpen::engine

#include "platform/render/SlabSide.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/render/ShapeMesh.h"

namespace SnapOpen::engine {

namespace {

float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float SignedArea(const std::vector<glm::vec2>& loop) {
  float twice = 0.f;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const glm::vec2 a = loop[i], b = loop[(i + 1) % loop.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return 0.5f * twice;
}

// The convex hull of `points`, counter-clockwise (the shape on its left), as indices.
std::vector<std::uint32_t> Hull(const std::vector<glm::vec2>& points) {
  std::vector<std::uint32_t> order(points.size());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return points[a].x < points[b].x || (points[a].x == points[b].x && points[a].y < points[b].y);
  });
  std::vector<std::uint32_t> hull(2 * order.size());
  std::size_t k = 0;
  for (std::uint32_t i : order) {
    while (k >= 2 && Cross(points[hull[k - 2]], points[hull[k - 1]], points[i]) <= 0.f) --k;
    hull[k++] = i;
  }
  for (std::size_t i = order.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(points[hull[k - 2]], points[hull[k - 1]], points[order[i]]) <= 0.f) --k;
    hull[k++] = order[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

}  // namespace

void SlabSide::Draw(DrawContext& context) {
  const Rect rect{-size * 0.5f, size * 0.5f};
  const int cornerSegments = std::max(1, ShapeMesh::SegmentsFor(cornerRadius, context.toScreen) / 4);
  const std::vector<glm::vec2> contour = ShapeMesh::RoundedRectContour(rect, cornerRadius, cornerSegments);
  const std::size_t n = contour.size();
  if (n < 3) return;

  // Three outlines on the screen: the front, where the rim begins, and the back.
  const float levels[3] = {0.f, -depth * (1.f - rimShare), -depth};
  ShapeMesh mesh;
  for (float z : levels)
    for (const glm::vec2& p : contour) {
      const glm::vec4 s = context.toScreen * glm::vec4(p, z, 1.f);
      const float w = std::abs(s.w) > 1e-12f ? s.w : 1.f;
      mesh.points.emplace_back(s.x / w, s.y / w);
    }
  const std::vector<glm::vec2> front(mesh.points.begin(), mesh.points.begin() + static_cast<std::ptrdiff_t>(n));
  // The side's faces that turn on the screen the other way from the front stick out
  // from behind it (or, turned round, in front of it); the rest lie under the front,
  // which is drawn over the side either way.
  const float frontTurn = SignedArea(front);

  auto band = [&](std::size_t near) {
    ShapeMesh part;
    part.points = mesh.points;
    for (std::size_t i = 0; i < n; ++i) {
      const auto j = (i + 1) % n;
      const auto a = static_cast<std::uint32_t>(near * n + i), b = static_cast<std::uint32_t>(near * n + j);
      const auto c = static_cast<std::uint32_t>(b + n), d = static_cast<std::uint32_t>(a + n);
      const glm::vec2 pa = mesh.points[a], pb = mesh.points[b], pc = mesh.points[c], pd = mesh.points[d];
      const float turn = Cross(pa, pb, pc) + Cross(pa, pc, pd);
      if (turn * frontTurn >= 0.f) continue;
      part.triangles.insert(part.triangles.end(), {a, b, c, a, c, d});
    }
    return part;
  };

  ShapeMesh rim = band(1);
  rim.outlines.push_back(Hull(mesh.points));
  const glm::mat4 identity(1.f);
  if (!rim.empty()) rim.Draw(context.list, identity, Paint::Solid(Tinted(rimColor, context.alpha)));
  const ShapeMesh side = band(0);
  if (!side.empty()) side.Draw(context.list, identity, Paint::Solid(FinalColor(context.alpha)), 0.f);
}

void SlabSide::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  min = -size * 0.5f;
  max = size * 0.5f;
}

}  // namespace SnapOpen::engine

/*
 * Checks the geometry ShapeMesh builds, without drawing to a screen. One table compares each
 * shape's triangle area, outline count and bounds with values worked out by formula. Other tests
 * cover input that yields no triangles, the antialiasing feather that Draw adds to a DrawList, and
 * how the segment count follows the size on screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "platform/render/ShapeMesh.h"

namespace SnapOpen::engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Covered area, counting overlaps twice: equal to the true area only when the
// triangles neither overlap nor leave gaps.
float TriangleArea(const ShapeMesh& mesh) {
  float area = 0.f;
  // Adding 2 to t, rather than subtracting from the unsigned size, keeps an empty mesh from
  // wrapping round.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    glm::vec2 a = mesh.points[mesh.triangles[t]], b = mesh.points[mesh.triangles[t + 1]],
              c = mesh.points[mesh.triangles[t + 2]];
    // Half the cross product of two edges; the absolute value makes the sum independent of
    // winding.
    area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
  }
  return area;
}

struct MeshCase {
  const char* name;
  ShapeMesh mesh;
  // Zero means the count is not checked, for shapes where only area, outlines and bounds are
  // pinned down.
  std::size_t triangles;
  std::size_t outlines;
  float area;
  Rect bounds;
};

TEST(ShapeMesh, TessellatesEachShapeWithoutGapsOrOverlaps) {
  const int n = 256;  // fine enough that curved areas are within 0.1 % of the true ones
  // The band's width is measured inward from the outer radius: 1 - 0.2 leaves a hole of radius 0.8
  // and area 0.64π. Round ends add two half discs of radius 0.1, together 0.01π.
  const float ring = kPi * (1.f - 0.64f);
  const auto unit = ShapeMesh::EllipseContour({0.f, 0.f}, {1.f, 1.f}, n);
  // A zero corner radius gives a plain square, whose quarter pie needs just two triangles.
  const auto square = ShapeMesh::RoundedRectContour({{-1.f, -1.f}, {1.f, 1.f}}, 0.f, 1);
  const Rect wide{{-2.f, -1.f}, {2.f, 1.f}};
  // The first tip points straight up and the others follow every 72°. The widest tips sit at x =
  // ±sin 72°, about 0.951, and the lowest at y = -cos 36°, about -0.809; together they set the
  // star's bounds.
  const float starTip = std::sin(0.4f * kPi), starFoot = -std::cos(0.2f * kPi);
  // clang-format off
  const MeshCase cases[] = {
      {"circle", ShapeMesh::Fan({2.f, 3.f}, ShapeMesh::EllipseContour({2.f, 3.f}, {1.f, 1.f}, n)),
       n, 1, kPi, {{1.f, 2.f}, {3.f, 4.f}}},
      {"ellipse", ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::EllipseContour({0.f, 0.f}, {2.f, 1.f}, n)),
       n, 1, 2.f * kPi, wide},
      {"ring", ShapeMesh::Arc({0.f, 0.f}, {1.f, 1.f}, 0.2f, 0.f, 2.f * kPi, n),
       2 * n, 2, ring, {{-1.f, -1.f}, {1.f, 1.f}}},
      {"quarter arc, square ends", ShapeMesh::Arc({0.f, 0.f}, {1.f, 1.f}, 0.2f, 0.f, 0.5f * kPi, n),
       2 * n, 1, ring / 4.f, {{0.f, 0.f}, {1.f, 1.f}}},
      {"quarter arc clockwise, round ends", ShapeMesh::Arc({0.f, 0.f}, {1.f, 1.f}, 0.2f, 0.f, -0.5f * kPi, n, true),
       0, 1, ring / 4.f + kPi * 0.01f, {{-0.1f, -1.f}, {1.f, 0.1f}}},
      {"rounded rect", ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::RoundedRectContour(wide, 0.5f, n)),
       0, 1, 8.f - (4.f - kPi) * 0.25f, wide},
      {"corners too round become a capsule", ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::RoundedRectContour(wide, 5.f, n)),
       0, 1, 8.f - (4.f - kPi), wide},
      {"capsule", ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::CapsuleContour({-1.f, 0.f}, {1.f, 0.f}, 0.5f, n)),
       0, 1, 2.f + kPi * 0.25f, {{-1.5f, -0.5f}, {1.5f, 0.5f}}},
      {"star", ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::StarContour({0.f, 0.f}, 5, 1.f, 0.5f)),
       10, 1, 10.f * 0.5f * 1.f * 0.5f * std::sin(kPi / 5.f), {{-starTip, starFoot}, {starTip, 1.f}}},
      {"concave L, clockwise", ShapeMesh::Polygon({{0.f, 0.f}, {0.f, 2.f}, {1.f, 2.f}, {1.f, 1.f}, {2.f, 1.f}, {2.f, 0.f}}),
       4, 1, 3.f, {{0.f, 0.f}, {2.f, 2.f}}},
      {"quarter pie of a square", ShapeMesh::Pie({0.f, 0.f}, square, 0.5f * kPi, -0.5f * kPi),
       2, 1, 1.f, {{0.f, 0.f}, {1.f, 1.f}}},
      {"three quarters of a circle", ShapeMesh::Pie({0.f, 0.f}, unit, 0.f, 1.5f * kPi),
       0, 1, 0.75f * kPi, {{-1.f, -1.f}, {1.f, 1.f}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.triangles) {
      EXPECT_EQ(c.mesh.triangleCount(), c.triangles);
    }
    EXPECT_EQ(c.mesh.outlines.size(), c.outlines);
    // The tolerance scales with the area, so large and small shapes are held to the same relative
    // error.
    EXPECT_NEAR(TriangleArea(c.mesh), c.area, c.area * 1e-3f);
    Rect b = c.mesh.Bounds();
    EXPECT_NEAR(b.min.x, c.bounds.min.x, 1e-3f);
    EXPECT_NEAR(b.min.y, c.bounds.min.y, 1e-3f);
    EXPECT_NEAR(b.max.x, c.bounds.max.x, 1e-3f);
    EXPECT_NEAR(b.max.y, c.bounds.max.y, 1e-3f);
  }
}

TEST(ShapeMesh, DegenerateInputDrawsNothing) {
  EXPECT_TRUE(ShapeMesh::Polygon({{0.f, 0.f}, {1.f, 1.f}}).empty());
  // Enough points for a triangle, but all in one place, so there is no area to fill.
  EXPECT_TRUE(ShapeMesh::Fan({0.f, 0.f}, {{1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}}).empty());
  EXPECT_TRUE(ShapeMesh::Arc({0.f, 0.f}, {1.f, 1.f}, 0.2f, 0.f, 0.f, 16).empty());
  auto contour = ShapeMesh::EllipseContour({0.f, 0.f}, {1.f, 1.f}, 16);
  EXPECT_TRUE(ShapeMesh::Pie({0.f, 0.f}, contour, 0.f, 0.f).empty());
  // A band thicker than its radius is a plain disc.
  EXPECT_NEAR(TriangleArea(ShapeMesh::Arc({0.f, 0.f}, {1.f, 1.f}, 3.f, 0.f, 2.f * kPi, 256)), kPi, 0.01f);
}

// The feather ring must grow one pixel outward on screen whatever the transform does to
// the shape's winding, and fade to nothing there. Each feather quad is written as
// {a, b, b', a, b', a'} with a' the faded partner of a.
TEST(ShapeMesh, FeatherGrowsOnePixelOutwardOnScreen) {
  const ShapeMesh disc = ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::EllipseContour({0.f, 0.f}, {1.f, 1.f}, 64));
  const ShapeMesh ring = ShapeMesh::Arc({0.f, 0.f}, {1.f, 1.f}, 0.5f, 0.f, 2.f * kPi, 64);
  const glm::vec2 centre(100.f, 100.f);
  // Each case scales or turns after this translation, so the shape's centre stays at (100, 100),
  // which the direction test below relies on.
  const glm::mat4 base = glm::translate(glm::mat4(1.f), glm::vec3(centre, 0.f));
  struct Case {
    const char* name;
    glm::mat4 toScreen;
  };
  // The flips change the winding on screen. A turn of 2.5 radians, about 143°, shows the shape
  // from behind, mirroring x and narrowing its radius from 40 to about 32 pixels.
  const Case cases[] = {
      {"y up", glm::scale(base, glm::vec3(40.f, 40.f, 1.f))},
      {"y down", glm::scale(base, glm::vec3(40.f, -40.f, 1.f))},
      {"spun past edge-on", glm::rotate(glm::scale(base, glm::vec3(40.f, -40.f, 1.f)), 2.5f, glm::vec3(0.f, 1.f, 0.f))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ShapeMesh* mesh : {&disc, &ring}) {
      // A new list for each mesh, so its first batch holds this mesh alone.
      DrawList list;
      mesh->Draw(list, c.toScreen, Paint::Solid({1.f, 0.f, 0.f, 1.f}));
      const auto& v = list.batches().at(0).vertices;
      // The solid triangles come first with one vertex per index; everything after them is
      // feather.
      const std::size_t solid = mesh->triangles.size();
      // Stops the test here if a quad is incomplete, as the loop reads v[q + 5].
      ASSERT_EQ((v.size() - solid) % 6, 0u);
      // A step counts as outward when it points away from the centre, found by its dot product
      // with the vertex's offset from there. On the ring's inner edge, growing away from the solid
      // part means moving towards the centre, so those steps count as inward.
      int outward = 0, inward = 0;
      for (std::size_t q = solid; q < v.size(); q += 6) {
        const Vertex &a = v[q], &faded = v[q + 5];
        EXPECT_EQ(a.color.a, 1.f);
        EXPECT_EQ(faded.color.a, 0.f);
        glm::vec2 step = faded.position - a.position;
        EXPECT_GE(glm::length(step), 0.999f);
        // Where two edges meet, the offset corner lies slightly more than a pixel away, hence the
        // looser upper bound.
        EXPECT_LE(glm::length(step), 1.5f);
        (glm::dot(step, a.position - centre) > 0.f ? outward : inward)++;
      }
      // One quad for each of the 64 contour edges.
      EXPECT_EQ(outward, 64);                     // round the outer edge
      EXPECT_EQ(inward, mesh == &ring ? 64 : 0);  // and into the ring's hole
    }
  }
}

TEST(ShapeMesh, SegmentsFollowTheSizeOnScreen) {
  glm::mat4 small = glm::scale(glm::mat4(1.f), glm::vec3(2.f));
  glm::mat4 large = glm::scale(glm::mat4(1.f), glm::vec3(400.f));
  // The same unit radius covers 2 pixels in one case and 400 in the other. At 400, the sagitta
  // check at the end needs at least 77 segments.
  int few = ShapeMesh::SegmentsFor(1.f, small), many = ShapeMesh::SegmentsFor(1.f, large);
  EXPECT_GE(few, 8);
  EXPECT_GT(many, few);
  // The count is capped, so a huge radius cannot produce an unbounded mesh.
  EXPECT_LE(ShapeMesh::SegmentsFor(1e6f, large), 256);
  // A quarter sweep gets a quarter of the segments, give or take one for rounding.
  EXPECT_NEAR(ShapeMesh::SegmentsFor(1.f, large, kPi / 2.f), many / 4.f, 1.f);
  // Within a third of a pixel: the chord's sagitta r(1 - cos(π/n)).
  EXPECT_LE(400.f * (1.f - std::cos(kPi / many)), 0.34f);
}

}  // namespace
}  // namespace SnapOpen::engine

/*
 * Curves become point loops in the contour functions, the mesh builders (Fan, Pie, Polygon, Arc)
 * turn loops into indexed triangles plus outlines, and Draw projects both into a draw list. The
 * builders order outlines so that the filled side lies to the left in shape units, and Draw
 * depends on that to push its soft ring outward. Input too small to fill gives a mesh without
 * triangles, which Draw skips. A caller picks segment counts with SegmentsFor before building,
 * because the right count depends on the size on screen.
 */
#include "platform/render/ShapeMesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>
#include <numbers>

namespace SnapOpen::engine {

namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;

// Positive when `b` lies counter-clockwise of `a` with y up: (1, 0) and (0, 1) give 1, swapped
// they give -1. The winding, convexity and inside tests below rest on this sign.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

glm::vec2 Polar(float radians) { return {std::cos(radians), std::sin(radians)}; }

// Drops points that repeat their predecessor (and a last point repeating the first).
std::vector<glm::vec2> WithoutRepeats(const std::vector<glm::vec2>& contour) {
  std::vector<glm::vec2> out;
  out.reserve(contour.size());
  // Compares with the last point kept, not the last one read, so a run of tiny steps still yields
  // a point once it has moved far enough.
  for (glm::vec2 p : contour)
    if (out.empty() || glm::distance(p, out.back()) > 1e-6f) out.push_back(p);
  while (out.size() > 1 && glm::distance(out.front(), out.back()) <= 1e-6f) out.pop_back();
  return out;
}

// Shoelace sum, positive for a counter-clockwise loop: the unit square from (0, 0) through (1, 0)
// sums to 2 and returns 1. Builders reverse a loop whose result is negative.
float SignedArea(const std::vector<glm::vec2>& loop) {
  float area = 0.f;
  for (std::size_t i = 0; i < loop.size(); ++i) area += Cross(loop[i], loop[(i + 1) % loop.size()]);
  return area * 0.5f;
}

// Where the ray from `center` at `radians` leaves the contour.
glm::vec2 RayExit(glm::vec2 center, const std::vector<glm::vec2>& contour, float radians) {
  glm::vec2 d = Polar(radians);
  // Stays negative while no edge is hit; the clamp at the end then returns `center` itself.
  float best = -1.f;
  for (std::size_t i = 0; i < contour.size(); ++i) {
    glm::vec2 a = contour[i], e = contour[(i + 1) % contour.size()] - a;
    float denom = Cross(d, e);
    // An edge parallel to the ray would divide by almost zero.
    if (std::abs(denom) < 1e-12f) continue;
    glm::vec2 w = a - center;
    // Solves center + d·t = a + e·s, with t the distance along the ray and s the place along the
    // edge. The slack on s keeps a ray through a corner from slipping between the two edges that
    // meet there. The farthest hit wins.
    float t = Cross(w, e) / denom, s = Cross(w, d) / denom;
    if (t >= 0.f && s >= -1e-5f && s <= 1.f + 1e-5f) best = std::max(best, t);
  }
  return center + d * std::max(best, 0.f);
}

// Needs a counter-clockwise triangle. A point exactly on an edge counts as inside, so it blocks an
// ear in Polygon.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return Cross(b - a, p - a) >= 0.f && Cross(c - b, p - b) >= 0.f && Cross(a - c, p - c) >= 0.f;
}

// The outward direction for the point `i` of a projected loop, scaled so the ring
// it starts is `width` pixels wide along both neighbouring edges.
glm::vec2 OutwardOffset(const std::vector<glm::vec2>& loop, std::size_t i, float side, float width) {
  const std::size_t n = loop.size();
  // Projection can squeeze neighbouring points together, leaving no usable edge direction, so both
  // searches step past points within 1e-4 pixels. If the whole loop has collapsed, the length
  // check below returns no offset instead of normalizing a zero vector.
  std::size_t prev = i, next = i;
  for (std::size_t step = 1; step < n; ++step) {
    prev = (i + n - step) % n;
    if (glm::distance(loop[prev], loop[i]) > 1e-4f) break;
  }
  for (std::size_t step = 1; step < n; ++step) {
    next = (i + step) % n;
    if (glm::distance(loop[next], loop[i]) > 1e-4f) break;
  }
  glm::vec2 in = loop[i] - loop[prev], out = loop[next] - loop[i];
  if (glm::length(in) <= 1e-4f || glm::length(out) <= 1e-4f) return {0.f, 0.f};
  in = glm::normalize(in);
  out = glm::normalize(out);
  // Turning an edge direction a quarter turn clockwise points away from a counter-clockwise shape:
  // a bottom edge running (1, 0) gives (0, -1). `side` flips this for mirrored transforms.
  glm::vec2 n0 = glm::vec2(in.y, -in.x) * side, n1 = glm::vec2(out.y, -out.x) * side;
  glm::vec2 miter = n0 + n1;
  float len = glm::length(miter);
  if (len < 1e-3f) return n0 * width;  // the outline doubles back on itself
  miter /= len;
  // Lengthens the miter so the ring keeps its width beside both edges: at a square corner the dot
  // is about 0.71 and the offset 1.41 widths. The 0.35 floor stops sharp tips from spiking beyond
  // about 2.9 widths.
  return miter * (width / std::max(glm::dot(miter, n0), 0.35f));
}

}  // namespace

std::vector<glm::vec2> ShapeMesh::EllipseContour(glm::vec2 center, glm::vec2 radii, int segments) {
  segments = std::max(segments, 3);
  std::vector<glm::vec2> out(static_cast<std::size_t>(segments));
  // The first point is not repeated at the end, as loops close implicitly. Four segments give
  // right, up, left and down.
  for (int i = 0; i < segments; ++i) out[i] = center + radii * Polar(kTau * static_cast<float>(i) / segments);
  return out;
}

std::vector<glm::vec2> ShapeMesh::RoundedRectContour(const Rect& rect, float cornerRadius, int cornerSegments) {
  glm::vec2 size = rect.size();
  // Limited to half the shorter side, or opposite corner arcs would overlap: a 4 × 2 rectangle
  // asked for radius 5 gets 1.
  float r = std::clamp(cornerRadius, 0.f, std::min(size.x, size.y) * 0.5f);
  const glm::vec2 corners[4] = {{rect.max.x - r, rect.min.y + r},
                                {rect.max.x - r, rect.max.y - r},
                                {rect.min.x + r, rect.max.y - r},
                                {rect.min.x + r, rect.min.y + r}};
  std::vector<glm::vec2> out;
  int steps = r > 0.f ? std::max(cornerSegments, 1) : 0;
  for (int c = 0; c < 4; ++c) {
    // Corners run from lower right counter-clockwise, so the first arc turns from -90° to 0° and
    // the next from 0° to 90°. With no radius, a corner adds a single point. At the largest radius
    // neighbouring arcs meet, and WithoutRepeats removes the doubled point.
    float from = -0.25f * kTau + 0.25f * kTau * c;
    for (int s = 0; s <= steps; ++s)
      out.push_back(corners[c] + r * Polar(from + 0.25f * kTau * s / std::max(steps, 1)));
  }
  return WithoutRepeats(out);
}

std::vector<glm::vec2> ShapeMesh::StarContour(glm::vec2 center, int points, float outerRadius, float innerRadius) {
  points = std::max(points, 2);
  std::vector<glm::vec2> out;
  for (int i = 0; i < 2 * points; ++i) {
    float radius = i % 2 == 0 ? outerRadius : innerRadius;
    // Five points make ten corners 36° apart, starting at a quarter turn.
    out.push_back(center + radius * Polar(0.25f * kTau + kTau * static_cast<float>(i) / (2.f * points)));
  }
  return out;
}

std::vector<glm::vec2> ShapeMesh::CapsuleContour(glm::vec2 from, glm::vec2 to, float radius, int segments) {
  glm::vec2 d = to - from;
  // Coinciding ends give no heading to orient the caps by.
  if (glm::length(d) < 1e-6f) return EllipseContour(from, glm::vec2(radius), segments);
  float heading = std::atan2(d.y, d.x);
  int half = std::max(segments / 2, 2);
  std::vector<glm::vec2> out;
  // The far cap turns from the right of the heading to its left, the near cap back again, and the
  // straight sides are the joins between them. From (0, 0) to (1, 0) with radius 1, the caps run
  // (1, -1) to (1, 1) and (0, 1) to (0, -1).
  for (int i = 0; i <= half; ++i) out.push_back(to + radius * Polar(heading - 0.25f * kTau + 0.5f * kTau * i / half));
  for (int i = 0; i <= half; ++i) out.push_back(from + radius * Polar(heading + 0.25f * kTau + 0.5f * kTau * i / half));
  return out;
}

ShapeMesh ShapeMesh::Fan(glm::vec2 center, const std::vector<glm::vec2>& contour) {
  ShapeMesh mesh;
  std::vector<glm::vec2> loop = WithoutRepeats(contour);
  if (loop.size() < 3) return mesh;
  if (SignedArea(loop) < 0.f) std::reverse(loop.begin(), loop.end());
  const auto n = static_cast<std::uint32_t>(loop.size());
  mesh.points.push_back(center);
  mesh.points.insert(mesh.points.end(), loop.begin(), loop.end());
  std::vector<std::uint32_t> outline;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Index 0 is the centre, so loop point i sits at 1 + i and the modulo closes the fan: four
    // points end with triangle 0, 4, 1. The centre stays out of the outline, being interior.
    mesh.triangles.insert(mesh.triangles.end(), {0u, 1 + i, 1 + (i + 1) % n});
    outline.push_back(1 + i);
  }
  mesh.outlines.push_back(std::move(outline));
  return mesh;
}

ShapeMesh ShapeMesh::Pie(glm::vec2 center, const std::vector<glm::vec2>& contour, float startRadians,
                         float sweepRadians) {
  // The same slice described counter-clockwise: start 90°, sweep -90° becomes start 0°, sweep 90°.
  if (sweepRadians < 0.f) {
    startRadians += sweepRadians;
    sweepRadians = -sweepRadians;
  }
  // A full turn built as a slice would leave a seam, with two feathered edges running to the
  // centre.
  if (sweepRadians >= kTau - 1e-5f) return Fan(center, contour);
  ShapeMesh mesh;
  std::vector<glm::vec2> loop = WithoutRepeats(contour);
  if (loop.size() < 3 || sweepRadians <= 1e-6f) return mesh;

  // The contour's corners strictly inside the slice, in angular order after its start.
  std::vector<std::pair<float, glm::vec2>> inside;
  for (glm::vec2 p : loop) {
    glm::vec2 d = p - center;
    // fmod keeps the sign of its input, hence the correction: a corner at 10° with a start of 350°
    // gives -340°, then 20°. Corners on the slice's own edges are left out because RayExit
    // supplies those points.
    float rel = std::fmod(std::atan2(d.y, d.x) - startRadians, kTau);
    if (rel < 0.f) rel += kTau;
    if (rel > 1e-5f && rel < sweepRadians - 1e-5f) inside.emplace_back(rel, p);
  }
  std::sort(inside.begin(), inside.end(), [](auto& a, auto& b) { return a.first < b.first; });

  mesh.points.push_back(center);
  mesh.points.push_back(RayExit(center, loop, startRadians));
  for (auto& [rel, p] : inside) mesh.points.push_back(p);
  mesh.points.push_back(RayExit(center, loop, startRadians + sweepRadians));
  const auto n = static_cast<std::uint32_t>(mesh.points.size());
  std::vector<std::uint32_t> outline{0};
  for (std::uint32_t i = 1; i < n; ++i) {
    if (i + 1 < n) mesh.triangles.insert(mesh.triangles.end(), {0u, i, i + 1});
    outline.push_back(i);
  }
  mesh.outlines.push_back(std::move(outline));
  return mesh;
}

ShapeMesh ShapeMesh::Polygon(const std::vector<glm::vec2>& corners) {
  ShapeMesh mesh;
  std::vector<glm::vec2> loop = WithoutRepeats(corners);
  if (loop.size() < 3) return mesh;
  // Both the convexity test and InTriangle below assume counter-clockwise order.
  if (SignedArea(loop) < 0.f) std::reverse(loop.begin(), loop.end());
  mesh.points = loop;
  std::vector<std::uint32_t> left(loop.size());
  for (std::uint32_t i = 0; i < left.size(); ++i) left[i] = i;
  // Stored before clipping eats into `left`; the outline needs the complete loop.
  mesh.outlines.push_back(left);

  // Ear clipping: cut off convex corners with no other corner inside them.
  while (left.size() > 3) {
    bool cut = false;
    for (std::size_t i = 0; i < left.size() && !cut; ++i) {
      std::uint32_t a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
      glm::vec2 pa = loop[a], pb = loop[b], pc = loop[c];
      // A reflex or straight corner cannot be an ear. For a unit square the first corner passes,
      // cutting triangle 3, 0, 1 and leaving 1, 2, 3 for the closing fan.
      if (Cross(pb - pa, pc - pb) <= 0.f) continue;
      bool blocked = false;
      for (std::uint32_t other : left)
        if (other != a && other != b && other != c && InTriangle(loop[other], pa, pb, pc)) blocked = true;
      if (blocked) continue;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    }
    if (!cut) break;  // self-intersecting: fan what is left rather than loop forever
  }
  for (std::size_t i = 1; i + 1 < left.size(); ++i)
    mesh.triangles.insert(mesh.triangles.end(), {left[0], left[i], left[i + 1]});
  return mesh;
}

ShapeMesh ShapeMesh::Arc(glm::vec2 center, glm::vec2 radii, float thickness, float startRadians, float sweepRadians,
                         int segments, bool roundCaps) {
  if (sweepRadians < 0.f) {
    startRadians += sweepRadians;
    sweepRadians = -sweepRadians;
  }
  glm::vec2 inner = radii - glm::vec2(thickness);
  bool whole = sweepRadians >= kTau - 1e-5f;
  // A band reaching the centre has no hole, so it becomes a disc or a slice; round caps do not
  // apply there.
  if (inner.x <= 0.f || inner.y <= 0.f) {
    auto disc = EllipseContour(center, radii, segments);
    return whole ? Fan(center, disc) : Pie(center, disc, startRadians, sweepRadians);
  }
  ShapeMesh mesh;
  if (sweepRadians <= 1e-6f || thickness <= 0.f) return mesh;
  segments = std::max(segments, 3);
  const auto n = static_cast<std::uint32_t>(segments);
  // A ring reuses its first point as its last, while an open band needs one more: four segments
  // take 4 or 5 points a rim. The inner rim follows the outer in `points`, hence the shift in
  // `innerAt`.
  const std::uint32_t ringPoints = whole ? n : n + 1;
  for (std::uint32_t i = 0; i < ringPoints; ++i)
    mesh.points.push_back(center + radii * Polar(startRadians + sweepRadians * i / n));
  for (std::uint32_t i = 0; i < ringPoints; ++i)
    mesh.points.push_back(center + inner * Polar(startRadians + sweepRadians * i / n));
  auto outer = [](std::uint32_t i) { return i; };
  auto innerAt = [ringPoints](std::uint32_t i) { return ringPoints + i; };
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t j = (i + 1) % ringPoints;
    mesh.triangles.insert(mesh.triangles.end(), {outer(i), outer(j), innerAt(j), outer(i), innerAt(j), innerAt(i)});
  }
  if (whole) {
    std::vector<std::uint32_t> out, in;
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(outer(i));
    // Runs backwards so the band stays on the left and the soft edge grows into the hole.
    for (std::uint32_t i = n; i-- > 0;) in.push_back(innerAt(i));
    mesh.outlines.push_back(std::move(out));
    mesh.outlines.push_back(std::move(in));
    return mesh;
  }

  // A half disc from point `from` round to point `to`, bulging away from the band; fanned
  // from `from` rather than its centre, so no one point gathers many thin triangles.
  auto cap = [&mesh](std::uint32_t from, std::uint32_t to, int steps) {
    // Copies, not references: adding points below can reallocate the vector.
    glm::vec2 a = mesh.points[from], b = mesh.points[to];
    glm::vec2 mid = (a + b) * 0.5f;
    float r = glm::distance(a, b) * 0.5f, heading = std::atan2(a.y - mid.y, a.x - mid.x);
    std::vector<std::uint32_t> arc{from};
    for (int s = 1; s < steps; ++s) {
      arc.push_back(static_cast<std::uint32_t>(mesh.points.size()));
      mesh.points.push_back(mid + r * Polar(heading + 0.5f * kTau * s / steps));
    }
    arc.push_back(to);
    for (std::size_t s = 1; s + 1 < arc.size(); ++s)
      mesh.triangles.insert(mesh.triangles.end(), {from, arc[s], arc[s + 1]});
    // Leaves out both ends, which the caller adds from the rims.
    return std::vector<std::uint32_t>(arc.begin() + 1, arc.end() - 1);
  };
  // Scales the band's count by the cap's size relative to the ellipse: 32 segments, thickness 0.1
  // and radius 0.5 give 4 + 2 = 6.
  int capSteps =
      std::max(4, static_cast<int>(std::ceil(segments * thickness / (2.f * std::max(radii.x, radii.y)))) + 2);

  std::vector<std::uint32_t> outline;
  // One closed loop: outer rim forwards, end cap, inner rim backwards, start cap. Another order
  // would cross itself and misplace the feather.
  for (std::uint32_t i = 0; i <= n; ++i) outline.push_back(outer(i));
  if (roundCaps) {
    auto end = cap(outer(n), innerAt(n), capSteps);
    outline.insert(outline.end(), end.begin(), end.end());
  }
  for (std::uint32_t i = n + 1; i-- > 0;) outline.push_back(innerAt(i));
  if (roundCaps) {
    auto start = cap(innerAt(0), outer(0), capSteps);
    outline.insert(outline.end(), start.begin(), start.end());
  }
  mesh.outlines.push_back(std::move(outline));
  return mesh;
}

Rect ShapeMesh::Bounds() const {
  if (points.empty()) return {};
  Rect r{points[0], points[0]};
  for (glm::vec2 p : points) {
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}

void ShapeMesh::Draw(DrawList& list, const glm::mat4& toScreen, const Paint& paint, float feather) const {
  if (triangles.empty()) return;
  std::vector<Vertex> projected(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    glm::vec4 s = toScreen * glm::vec4(points[i], 0.f, 1.f);
    // Perspective divide; a w near zero is replaced to keep the result finite.
    float w = std::abs(s.w) > 1e-12f ? s.w : 1.f;
    projected[i] = {glm::vec2(s.x, s.y) / w, paint.ColorAt(points[i]), paint.UvAt(points[i])};
  }
  auto& out = list.Begin(paint.texture);
  for (std::uint32_t index : triangles) out.push_back(projected[index]);
  if (feather <= 0.f) return;

  // Which side is outward on screen: a mirroring transform (y down, a negative scale,
  // a lock spun past 90°) turns the outlines round.
  float det = toScreen[0][0] * toScreen[1][1] - toScreen[1][0] * toScreen[0][1];
  float side = det >= 0.f ? 1.f : -1.f;
  std::vector<glm::vec2> loop;
  std::vector<glm::vec2> offsets;
  for (const auto& outline : outlines) {
    const std::size_t n = outline.size();
    if (n < 2) continue;
    loop.resize(n);
    offsets.resize(n);
    for (std::size_t i = 0; i < n; ++i) loop[i] = projected[outline[i]].position;
    // Needs the whole loop projected first, since an offset looks at neighbours on both sides.
    for (std::size_t i = 0; i < n; ++i) offsets[i] = OutwardOffset(loop, i, side, feather);
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = (i + 1) % n;
      Vertex a = projected[outline[i]], b = projected[outline[j]];
      Vertex fa = a, fb = b;
      fa.position += offsets[i];
      // Adjacent quads share the offset at their common point, so the ring has no gaps at corners.
      // Only alpha drops to zero; keeping the colour avoids a dark fringe.
      fb.position += offsets[j];
      fa.color.a = fb.color.a = 0.f;
      out.insert(out.end(), {a, b, fb, a, fb, fa});
    }
  }
}

int ShapeMesh::SegmentsFor(float radius, const glm::mat4& toScreen, float sweepRadians) {
  // Takes the more stretched axis, so an uneven scale does not leave the long side coarse.
  float scale = std::max(glm::length(glm::vec2(toScreen[0][0], toScreen[0][1])),
                         glm::length(glm::vec2(toScreen[1][0], toScreen[1][1])));
  float pixels = std::abs(radius) * scale;
  constexpr float kTolerance = 0.33f;
  // A chord of an n-sided polygon strays from its circle by r·(1 - cos(π/n)); this solves for n. A
  // radius of 100 pixels gives about 38.7, so 39 for a full turn and 10 for a quarter. The guard
  // keeps tiny radii out of acos's invalid range.
  float whole = pixels > kTolerance ? std::numbers::pi_v<float> / std::acos(1.f - kTolerance / pixels) : 8.f;
  whole = std::clamp(whole, 8.f, 256.f);
  float part = std::clamp(std::abs(sweepRadians) / kTau, 0.f, 1.f);
  return std::max(2, static_cast<int>(std::ceil(whole * part)));
}

}  // namespace SnapOpen::engine

/*
 * Draws a wipe as clipped polygons, with all its motion derived from one number, the material's
 * progress. On each draw the window is brought into the node's space, Edge turns the progress into
 * a half-plane, and Clip cuts the window down to the covered part. The panel is filled first, then
 * the stripes clipped to it, then the glow just outside it. Update reads the same progress for the
 * caption, so panel and title need no shared timer.
 */
#include "app/TransitionCover.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <limits>
#include <vector>

#include "platform/render/CanvasGroup.h"
#include "platform/render/ShapeMesh.h"

namespace SnapOpen {

namespace {

using Polygon = std::vector<glm::vec2>;

// Keeps the part of a convex polygon where dot(normal, p) <= offset.
Polygon Clip(const Polygon& polygon, glm::vec2 normal, float offset) {
  Polygon out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    glm::vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    float da = glm::dot(normal, a) - offset, db = glm::dot(normal, b) - offset;
    if (da <= 0.f) out.push_back(a);
    // The strict comparison finds edges that cross the line, and the distances give the crossing
    // point: da = -2 and db = 6 cut a quarter of the way from a to b.
    if ((da < 0.f) != (db < 0.f) && da != db) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

Polygon RectPolygon(const engine::Rect& r) {
  return {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
}

void Fill(engine::DrawContext& context, const Polygon& polygon, const engine::Paint& paint) {
  if (polygon.size() < 3) return;
  engine::ShapeMesh::Polygon(polygon).Draw(context.list, context.toScreen, paint, 0.f);
}

// The output in the node's space: the whole window, letterbox bars included.
engine::Rect OutputRect(const engine::DrawContext& context) {
  // Two opposite window corners are mapped back, then sorted by min and max, because the y axis
  // may run the other way on screen.
  glm::mat4 toLocal = glm::inverse(context.toScreen);
  glm::vec2 a = glm::vec2(toLocal * glm::vec4(0.f, 0.f, 0.f, 1.f));
  glm::vec2 b = glm::vec2(toLocal * glm::vec4(context.screenSize, 0.f, 1.f));
  return {glm::min(a, b), glm::max(a, b)};
}

float Smooth(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

}  // namespace

float TransitionCover::progress() const { return material ? material->GetFloat("_Alpha", 0.f) : 0.f; }

float TransitionCover::CaptionAlpha(float p) {
  // Both ramps give 1 at .5, so the halves join without a jump; at .39 the caption is halfway in.
  return p <= .5f ? Smooth(.3f, .48f, p) : 1.f - Smooth(.52f, .7f, p);
}

void TransitionCover::Update(float) {
  if (caption) caption->alpha = CaptionAlpha(progress());
}

TransitionCover::HalfPlane TransitionCover::Edge(float p, const engine::Rect& output) const {
  // The edge y = c + slope·x (x from the output's centre) runs from wholly below the
  // output, glow included, to wholly above it.
  float reach = std::abs(slope) * output.size().x * .5f + edgeGlow;
  // With slope .22, a width of 1080 and a glow of 70, reach is 118.8 + 70 = 188.8 units beyond the
  // output at both ends.
  float start = output.min.y - reach, end = output.max.y + reach;
  bool covering = p <= .5f;
  float t = std::clamp(covering ? p * 2.f : (p - .5f) * 2.f, 0.f, 1.f);
  float c = start + (end - start) * t;
  glm::vec2 normal{-slope, 1.f};  // dot(normal, p) <= c: below the edge
  float offset = c - slope * output.center().x;
  // Progress .25 and .75 put the edge at the same height, but the second half flips the normal, so
  // the covered side changes from below to above. At .5 the whole output is covered on either
  // reading.
  return covering ? HalfPlane{normal, offset} : HalfPlane{-normal, -offset};
}

void TransitionCover::Draw(engine::DrawContext& context) {
  float p = progress();
  if (p <= 0.f || p >= 1.f) return;
  const engine::Rect output = OutputRect(context);
  const HalfPlane edge = Edge(p, output);
  Polygon covered = Clip(RectPolygon(output), edge.normal, edge.offset);
  if (covered.size() < 3) return;

  auto tint = [&](engine::Color c) { return c.WithAlpha(c.a * color.a * context.alpha); };
  // The gradient spans the whole output rather than the covered part, so its colours stay put
  // while the edge moves.
  Fill(context, covered, engine::Paint::Over(output, engine::Gradient::Vertical, tint(bottomColor), tint(topColor)));

  // Faint diagonal stripes across the panel, fixed to the screen.
  glm::vec2 across = glm::normalize(glm::vec2{1.f, -.6f});
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  for (glm::vec2 corner : covered) {
    lo = std::min(lo, glm::dot(across, corner));
    hi = std::max(hi, glm::dot(across, corner));
  }
  engine::Paint stripe = engine::Paint::Solid(tint(stripeColor));
  // Starting at a multiple of the spacing keeps the stripes still as the covered area changes: lo
  // = -200 with spacing 150 starts at -300.
  for (float d = std::floor(lo / stripeSpacing) * stripeSpacing; d < hi; d += stripeSpacing) {
    Polygon band = Clip(Clip(covered, across, d + stripeWidth), -across, -d);
    Fill(context, band, stripe);
  }

  // A glow running ahead of the edge, on the side still uncovered.
  glm::vec2 n = glm::normalize(edge.normal);
  // The normal from Edge is longer than 1, so the offset is divided by its length too; only then
  // is edgeGlow a true distance across the edge.
  float offset = edge.offset / glm::length(edge.normal);
  Polygon glow = Clip(Clip(RectPolygon(output), -n, -offset), n, offset + edgeGlow);
  engine::Paint glowPaint;
  glowPaint.gradient = engine::Gradient::Vertical;
  glowPaint.start = tint(edgeColor);
  glowPaint.end = tint(edgeColor.WithAlpha(0.f));
  glowPaint.from = n * offset;
  glowPaint.to = n * (offset + edgeGlow);
  Fill(context, glow, glowPaint);
}

void TransitionCover::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  constexpr float kFar = 1e6f;
  min = glm::vec2(-kFar);
  max = glm::vec2(kFar);
}

}  // namespace SnapOpen

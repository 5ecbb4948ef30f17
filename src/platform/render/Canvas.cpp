/*
 * Screen-space conversions share one uniform scale from ScaleFor, the smaller of the two axis
 * ratios. Each works from the output size passed in, so a resize needs no update call. RootFrame
 * alone keeps state: the rectangle that rect() reports until the next layout.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace SnapOpen::engine {

Rect Canvas::ReferenceRect() { return {-kReferenceSize * 0.5f, kReferenceSize * 0.5f}; }

Rect Canvas::RectFor(glm::vec2 screenSize) {
  const float scale = ScaleFor(screenSize);
  // An output with no area would otherwise divide by zero below.
  if (scale <= 0.f) return ReferenceRect();
  // At 1920 × 1080 the scale is 0.5625, giving about 3413 × 1920 units.
  const glm::vec2 half = glm::max(screenSize / scale, kReferenceSize) * 0.5f;
  return {-half, half};
}

float Canvas::ScaleFor(glm::vec2 screenSize) {
  return std::min(screenSize.x / kReferenceSize.x, screenSize.y / kReferenceSize.y);
}

Rect Canvas::Viewport(glm::vec2 screenSize) {
  glm::vec2 half = kReferenceSize * (ScaleFor(screenSize) * 0.5f);
  glm::vec2 centre = screenSize * 0.5f;
  return {centre - half, centre + half};
}

glm::mat4 Canvas::CanvasToScreen(glm::vec2 screenSize) {
  float s = ScaleFor(screenSize);
  glm::mat4 m = glm::translate(glm::mat4(1.f), glm::vec3(screenSize * 0.5f, 0.f));
  // The negative y scale turns the canvas's y up into the screen's y down.
  return glm::scale(m, glm::vec3(s, -s, 1.f));
}

glm::vec2 Canvas::ReferenceToScreen(glm::vec2 point, glm::vec2 screenSize) {
  return Viewport(screenSize).min + point * ScaleFor(screenSize);
}

glm::vec2 Canvas::ScreenToReference(glm::vec2 screen, glm::vec2 screenSize) {
  float s = ScaleFor(screenSize);
  return s > 0.f ? (screen - Viewport(screenSize).min) / s : glm::vec2(0.f);
}

NodeFrame Canvas::RootFrame(glm::vec2 screenSize, const glm::mat4& worldToScreen, const glm::mat4& nodeWorld) const {
  laidOut_ = renderMode == RenderMode::WorldSpace ? ReferenceRect() : RectFor(screenSize);
  if (renderMode == RenderMode::WorldSpace) return {worldToScreen * nodeWorld, laidOut_};
  return {CanvasToScreen(screenSize), laidOut_};
}

}  // namespace SnapOpen::engine

// The root of a user-interface tree. Its nodes are laid out in canvas units (y up,
// origin at the centre) scaled so that the 1080 × 1920 reference rectangle fits the
// output whole and centred; a screen-space canvas's own rectangle is that reference
// grown along the output's longer side to the window's edges, so nodes anchored to an
// edge sit on the window's edge and stretched ones fill it, while centred ones keep
// their place in the portrait column at any shape. Screen-space
// canvases draw over the world in order of `sortOrder`; a world-space canvas is placed
// in the world by its node's transform and drawn through the camera like a shape.
// Disabling the component hides the whole tree.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/Rect.h"
#include "platform/render/RectLayout.h"

namespace SnapOpen::engine {

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpace, WorldSpace };

  static constexpr glm::vec2 kReferenceSize{1080.f, 1920.f};

  int sortOrder = 0;
  // Screen space only: it covers the whole screen with something opaque, so while it is
  // fully shown (no fading group on its node) nothing below it is drawn or pressed.
  bool opaque = false;
  RenderMode renderMode = RenderMode::ScreenSpace;

  // The 1080 × 1920 reference rectangle, centred on the origin.
  static Rect ReferenceRect();
  // A screen-space canvas's own rectangle on an output of `screenSize` pixels: the
  // reference grown to the window's edges.
  static Rect RectFor(glm::vec2 screenSize);
  // Pixels per canvas unit on an output of `screenSize` pixels.
  static float ScaleFor(glm::vec2 screenSize);
  // The part of the output the reference rectangle covers (pixels, y down).
  static Rect Viewport(glm::vec2 screenSize);
  // Canvas local space → screen pixels.
  static glm::mat4 CanvasToScreen(glm::vec2 screenSize);
  // A point given as on a 1080 × 1920 screenshot (origin top left, y down) → screen
  // pixels, and back; scripted replays address the screen this way.
  static glm::vec2 ReferenceToScreen(glm::vec2 point, glm::vec2 screenSize);
  static glm::vec2 ScreenToReference(glm::vec2 screen, glm::vec2 screenSize);

  // The frame the canvas's children are laid out in. A world-space canvas needs the
  // camera's world → screen matrix and its node's world matrix.
  NodeFrame RootFrame(glm::vec2 screenSize, const glm::mat4& worldToScreen, const glm::mat4& nodeWorld) const;
  // The rectangle the children were last laid out in (RootFrame's), for finding where a
  // node lies between frames; the reference rectangle before the first layout.
  const Rect& rect() const { return laidOut_; }

 private:
  mutable Rect laidOut_ = ReferenceRect();
};

}  // namespace SnapOpen::engine

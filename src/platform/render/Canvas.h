// The root of a user-interface tree. Its nodes are laid out in a 1080 × 1920 reference
// rectangle (canvas units, y up, origin at the centre) that is scaled to fit the output
// whole and centred, so the portrait layout is letterboxed on any window. Screen-space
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

  // The canvas's own rectangle in its local space, centred on the origin.
  static Rect ReferenceRect();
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
};

}  // namespace SnapOpen::engine

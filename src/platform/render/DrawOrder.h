// The order a frame is drawn in, worked out from every loaded scene: first the world
// through the main camera (world-space canvases among it) by sorting order, then
// hierarchy order; then each enabled screen-space canvas by sort order, each in
// hierarchy order (a SortingGroup orders its subtree by sorting order). Inactive nodes,
// nodes scaled to zero, disabled graphics and disabled canvases are left out, and so is
// everything below a fully shown opaque canvas; canvas groups multiply their alpha and
// gate pointer input for everything below them. The renderer draws the items front to
// back; pointer input searches them from the back, so whatever is drawn on top is what a
// press hits.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "platform/render/RectLayout.h"

namespace SnapOpen::engine {

class Camera;
class Canvas;
class Graphic;
class Node;
class SceneManager;

struct DrawItem {
  Graphic* graphic = nullptr;
  NodeFrame frame;          // its node's local space → screen, and rectangle
  float alpha = 1.f;        // product of the enclosing canvas groups' alpha
  bool raycastable = true;  // no enclosing group is non-interactable or lets presses through
  bool onScreenCanvas = false;  // under a screen-space canvas: drawn within its letterboxed rectangle
};

class DrawOrder {
 public:
  static std::vector<DrawItem> Collect(const SceneManager& scenes, glm::vec2 screenSize);
  // The same order for one subtree seen through `camera` (null: canvases only), as an
  // offscreen picture of its own needs it. `root` is drawn even when inactive itself.
  static std::vector<DrawItem> CollectTree(const Node& root, const Camera* camera, glm::vec2 screenSize);
  // The frame of any node as Collect finds it; none when the node is not drawn
  // (inactive, under a disabled canvas, or in the world with no camera).
  static std::optional<NodeFrame> FrameOf(const Node& node, const SceneManager& scenes, glm::vec2 screenSize);
  // The point of a node's local z = 0 plane drawn at `screen`; none when that plane is
  // seen edge-on.
  static std::optional<glm::vec2> ScreenToLocal(const glm::mat4& toScreen, glm::vec2 screen);

 private:
  struct View {
    glm::vec2 screenSize;
    std::optional<glm::mat4> worldToScreen;  // none without a camera
  };
  struct State {
    NodeFrame frame;
    glm::mat4 world{1.f};            // world-space nodes only
    const Canvas* canvas = nullptr;  // the root canvas above, if any
    bool drawn = false;
    float alpha = 1.f;
    bool raycastable = true;
    int layer = -1;  // the screen-space canvas drawn with, -1 for the world
  };

  static View ViewOf(const SceneManager& scenes, glm::vec2 screenSize);
  static std::vector<DrawItem> CollectFrom(const std::vector<const Node*>& roots, const View& view, bool forceRoot);
  // A node's state from its parent's (null for a root); none when its subtree is skipped.
  static std::optional<State> Enter(const Node& node, const State* parent, const View& view,
                                    bool evenInactive = false);
};

}  // namespace SnapOpen::engine

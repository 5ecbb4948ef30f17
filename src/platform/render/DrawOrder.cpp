/*
 * Walks node trees and turns them into a flat list of graphics in drawing order. Enter derives
 * each node's state from its parent's, so placement, alpha and press gating flow downwards;
 * CollectFrom gathers the graphics into the world list or one layer per screen-space canvas, then
 * sorts and joins them. FrameOf runs the same Enter down a single branch, so its frames match
 * those of the drawn items. ScreenToLocal inverts such a frame's matrix for a screen point.
 */
#include "platform/render/DrawOrder.h"

#include <algorithm>
#include <cmath>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"
#include "platform/render/SortingGroup.h"

namespace SnapOpen::engine {

DrawOrder::View DrawOrder::ViewOf(const SceneManager& scenes, glm::vec2 screenSize) {
  View view{screenSize, std::nullopt};
  if (Camera* camera = Camera::Main(scenes)) view.worldToScreen = camera->WorldToScreen(screenSize);
  return view;
}

std::optional<DrawOrder::State> DrawOrder::Enter(const Node& node, const State* parent, const View& view,
                                                 bool evenInactive) {
  if ((!node.activeSelf() && !evenInactive) || node.destroyPending()) return std::nullopt;
  State s = parent ? *parent : State{};
  auto* canvas = node.GetComponent<Canvas>();
  if (canvas && !canvas->enabled()) return std::nullopt;
  // Below a canvas, nodes are laid out by rectangle and `world` is no longer updated. A nested
  // canvas therefore keeps the outer one's layer and sort order, though disabling it still skips
  // its subtree.
  if (s.canvas) {
    s.frame = RectLayout::ChildFrame(node, parent->frame);
  } else {
    s.world = parent ? parent->world * node.LocalMatrix() : node.LocalMatrix();
    if (canvas) {
      if (canvas->renderMode == Canvas::RenderMode::WorldSpace && !view.worldToScreen) return std::nullopt;
      s.canvas = canvas;
      s.frame = canvas->RootFrame(view.screenSize, view.worldToScreen.value_or(glm::mat4(1.f)), s.world);
      s.drawn = true;
    } else {
      // Without a camera a world node is not drawn but its children are still visited, since a
      // screen-space canvas may sit below it.
      s.drawn = view.worldToScreen.has_value();
      if (s.drawn) s.frame = {*view.worldToScreen * s.world, {}};
    }
  }
  if (auto* group = node.GetComponent<CanvasGroup>(); group && group->enabled()) {
    s.alpha *= group->alpha;
    s.raycastable = s.raycastable && group->interactable && group->blocksRaycasts;
  }
  return s;
}

std::vector<DrawItem> DrawOrder::Collect(const SceneManager& scenes, glm::vec2 screenSize) {
  std::vector<const Node*> roots;
  for (std::size_t i = 0; i < scenes.sceneCount(); ++i) {
    const Scene& scene = scenes.GetSceneAt(i);
    for (std::size_t r = 0; r < scene.rootCount(); ++r) roots.push_back(&scene.GetRoot(r));
  }
  return CollectFrom(roots, ViewOf(scenes, screenSize), false);
}

// The root is entered without a parent, so its ancestors' transforms and canvas groups do not
// count. Only the root may be inactive; inactive nodes below it are still skipped.
std::vector<DrawItem> DrawOrder::CollectTree(const Node& root, const Camera* camera, glm::vec2 screenSize) {
  View view{screenSize, std::nullopt};
  if (camera) view.worldToScreen = camera->WorldToScreen(screenSize);
  return CollectFrom({&root}, view, true);
}

std::vector<DrawItem> DrawOrder::CollectFrom(const std::vector<const Node*>& roots, const View& view, bool forceRoot) {
  std::vector<std::pair<int, DrawItem>> world;  // with the key it sorts by
  struct Layer {
    int sortOrder;
    bool hidesBelow;
    std::vector<DrawItem> items;
  };
  std::vector<Layer> layers;

  auto visit = [&](auto& self, const Node& node, const State* parent) -> void {
    // Nothing under a node flattened to nothing can be seen or pressed: such a subtree
    // (a popup or a letter waiting to grow in) is neither laid out nor drawn.
    if (node.localScale.x == 0.f || node.localScale.y == 0.f) return;
    std::optional<State> s = Enter(node, parent, view, forceRoot && !parent);
    if (!s) return;
    bool newCanvas = s->canvas && (!parent || parent->canvas != s->canvas);
    if (newCanvas && s->canvas->renderMode == Canvas::RenderMode::ScreenSpace) {
      s->layer = static_cast<int>(layers.size());
      // `s->alpha` already includes groups on this node and above it, so an opaque canvas fading
      // at 0.5 leaves what lies below visible.
      layers.push_back({s->canvas->sortOrder, s->canvas->opaque && s->alpha >= 1.f, {}});
    }
    // A sorting group under a screen canvas: its subtree's items, once collected, are
    // ordered by sorting order among themselves.
    bool sorted = false;
    std::size_t first = 0;
    if (s->layer >= 0) {
      if (auto* group = node.GetComponent<SortingGroup>(); group && group->enabled()) {
        sorted = true;
        // An index, not an iterator, because the vector grows while the children are visited. The
        // walk is depth first, so everything from here to the end belongs to this subtree.
        first = layers[static_cast<std::size_t>(s->layer)].items.size();
      }
    }
    if (s->drawn) {
      for (auto& component : node.components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (!graphic || !graphic->enabled()) continue;
        DrawItem item{graphic, s->frame, s->alpha, s->raycastable, s->layer >= 0};
        if (s->layer >= 0)
          layers[static_cast<std::size_t>(s->layer)].items.push_back(item);
        else
          world.emplace_back(s->canvas ? s->canvas->sortOrder : graphic->sortingOrder, item);
      }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) self(self, node.GetChild(i), &*s);
    if (sorted) {
      auto& items = layers[static_cast<std::size_t>(s->layer)].items;
      std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(),
                       [](const DrawItem& a, const DrawItem& b) {
                         return a.graphic->sortingOrder < b.graphic->sortingOrder;
                       });
    }
  };
  for (const Node* root : roots) visit(visit, *root, nullptr);

  // Both sorts must be stable: equal keys keep hierarchy order. A world-space canvas gives all its
  // graphics one key, so they stay together.
  std::stable_sort(world.begin(), world.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::stable_sort(layers.begin(), layers.end(), [](auto& a, auto& b) { return a.sortOrder < b.sortOrder; });
  // The last hiding layer wins. With sort orders 0, 5 and 10 and the middle one opaque, the world
  // and layer 0 are dropped and 5 and 10 remain.
  auto firstShown = layers.begin();
  for (auto it = layers.begin(); it != layers.end(); ++it)
    if (it->hidesBelow) firstShown = it;
  const bool worldHidden = firstShown != layers.end() && firstShown->hidesBelow;
  std::vector<DrawItem> items;
  if (!worldHidden) {
    items.reserve(world.size());
    for (auto& [key, item] : world) items.push_back(item);
  }
  for (auto it = firstShown; it != layers.end(); ++it) items.insert(items.end(), it->items.begin(), it->items.end());
  return items;
}

std::optional<NodeFrame> DrawOrder::FrameOf(const Node& node, const SceneManager& scenes, glm::vec2 screenSize) {
  const View view = ViewOf(scenes, screenSize);
  std::vector<const Node*> chain;
  // Collected from the node up, then entered from the root down, because each state needs its
  // parent's. One skipped ancestor means no frame.
  for (const Node* n = &node; n; n = n->parent()) chain.push_back(n);
  std::optional<State> s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    s = Enter(**it, s ? &*s : nullptr, view);
    if (!s) return std::nullopt;
  }
  if (!s->drawn) return std::nullopt;
  return s->frame;
}

std::optional<glm::vec2> DrawOrder::ScreenToLocal(const glm::mat4& m, glm::vec2 screen) {
  // On the z = 0 plane a point maps through columns x, y and w of the matrix alone.
  glm::mat3 h(glm::vec3(m[0][0], m[0][1], m[0][3]), glm::vec3(m[1][0], m[1][1], m[1][3]),
              glm::vec3(m[3][0], m[3][1], m[3][3]));
  float det = glm::determinant(h);
  // The determinant grows with the square of the scale, so the limit does too, and small nodes are
  // not mistaken for edge-on ones. The negated test also rejects NaN and a zero matrix.
  float reach = std::max(glm::length(glm::vec2(m[0][0], m[0][1])), glm::length(glm::vec2(m[1][0], m[1][1])));
  if (!(std::abs(det) > 1e-6f * reach * reach)) return std::nullopt;
  glm::vec3 p = glm::inverse(h) * glm::vec3(screen, 1.f);
  if (std::abs(p.z) < 1e-12f) return std::nullopt;
  // With scale (2, -2) and offset (100, 200), screen (110, 180) gives local (5, 10).
  return glm::vec2(p) / p.z;
}

}  // namespace SnapOpen::engine

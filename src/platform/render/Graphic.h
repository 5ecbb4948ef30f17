// Base of every component that draws: a colour, an optional material and whether it
// catches pointer presses. The renderer hands each graphic the matrix from its node's
// local space (world units for world-space nodes, canvas units for user interface)
// to screen pixels; the graphic appends its triangles to the draw list.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Rect.h"

namespace SnapOpen::engine {

struct DrawContext {
  DrawList& list;
  glm::mat4 toScreen;              // node-local space → screen pixels
  float alpha = 1.f;               // product of the enclosing canvas groups' alpha
  Rect rect{};                     // the node's laid-out rectangle in its local space (user interface)
  glm::vec2 screenSize{0.f, 0.f};  // the whole output, in pixels
};

class Graphic : public Component {
 public:
  Color color;
  MaterialRef material;        // may be null
  bool raycastTarget = false;  // catches pointer presses inside its bounds
  // World-space drawing order, before hierarchy order (higher draws later, on top).
  // Under a canvas, hierarchy order alone decides.
  int sortingOrder = 0;

  // The colour actually drawn: colour × the material's "_Tint" (when set) × alpha.
  Color FinalColor(float alpha) const;
  // Any colour of this graphic through the same material tint and alpha.
  Color Tinted(Color c, float alpha) const;

  virtual void Draw(DrawContext& context) = 0;
  // Node-local rectangle used for hit-testing: min and max corners.
  virtual void LocalBounds(glm::vec2& min, glm::vec2& max) const = 0;
  // Whether a node-local point hits this graphic; the bounds unless a shape knows better.
  virtual bool Raycast(glm::vec2 localPoint) const;
  // It draws over the whole output whatever its node's rectangle (a backdrop, a veil), so
  // a screen canvas does not cut it to the letterboxed rectangle its layout fills.
  virtual bool CoversOutput() const { return false; }
};

}  // namespace SnapOpen::engine

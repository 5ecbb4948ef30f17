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

namespace SnapOpen::engine {

struct DrawContext {
  DrawList& list;
  glm::mat4 toScreen;  // node-local space → screen pixels
  float alpha = 1.f;   // product of the enclosing canvas groups' alpha
};

class Graphic : public Component {
 public:
  Color color;
  MaterialRef material;          // may be null
  bool raycastTarget = false;    // catches pointer presses inside its bounds

  // The colour actually drawn: colour × the material's "_Tint" (when set) × alpha.
  Color FinalColor(float alpha) const;

  virtual void Draw(DrawContext& context) = 0;
  // Node-local rectangle used for hit-testing: min and max corners.
  virtual void LocalBounds(glm::vec2& min, glm::vec2& max) const = 0;
};

}  // namespace SnapOpen::engine

// A backdrop covering the whole output, letterbox bars included, wherever its node
// sits: a vertical blend from the material's "_Color0" at the bottom to "_Color1" at
// the top, or from `color` to `topColor` when the material has none. Put it first in
// the drawing order (a low canvas sort order or sorting order).
#pragma once

#include "platform/render/Graphic.h"

namespace SnapOpen::engine {

class GradientQuad : public Graphic {
 public:
  Color topColor;

  void Draw(DrawContext& context) override;
  // Everywhere.
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;
  bool Raycast(glm::vec2) const override { return true; }
  bool CoversOutput() const override { return true; }
};

}  // namespace SnapOpen::engine

// The sides of a slab: a rounded rectangle (its front, drawn over it by a shape of its
// own) pushed `depth` back along −z. Only the faces that stick out from under the front
// on the screen are drawn, so each pixel of the side is filled once however the slab
// turns; the last `rimShare` of the depth takes `rimColor`. One pixel soft along the
// outline, as shapes are.
#pragma once

#include <glm/vec2.hpp>

#include "platform/render/Graphic.h"

namespace SnapOpen::engine {

class SlabSide : public Graphic {
 public:
  glm::vec2 size{1.f, 1.f};
  float cornerRadius = 0.1f;
  float depth = 0.1f;
  float rimShare = 0.125f;
  Color rimColor;

  void Draw(DrawContext& context) override;
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;
};

}  // namespace SnapOpen::engine

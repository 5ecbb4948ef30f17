// A drop shadow of the image on the same node: the image's shape again, moved by
// `effectDistance` and drawn in `effectColor` with a soft edge. Add it before the image
// so it is drawn underneath. A short hard shadow straight down gives a button its lip;
// a wide soft one lifts a card off the screen.
#pragma once

#include <glm/vec2.hpp>

#include "platform/render/Graphic.h"

namespace SnapOpen {

class ShadowEffect : public engine::Graphic {
 public:
  engine::Color effectColor{0.f, 0.f, 0.f, .5f};
  glm::vec2 effectDistance{0.f, -12.f};  // canvas units
  float softness = 1.f;                  // pixels the edge fades over
  float grow = 0.f;                      // canvas units the shape spreads on every side

  void Draw(engine::DrawContext& context) override;
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;
};

}  // namespace SnapOpen

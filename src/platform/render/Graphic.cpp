/*
 * Tinting and hit-testing shared by the graphics built on this base.
 */
#include "platform/render/Graphic.h"

namespace SnapOpen::engine {

Color Graphic::Tinted(Color c, float alpha) const {
  if (material) {
    if (material->HasColor("_Tint")) c = c * material->GetColor("_Tint");
    if (material->HasFloat("_Alpha")) c.a *= material->GetFloat("_Alpha");
  }
  // Opacities multiply: 0.5 from the material and 0.5 from the canvas leave a quarter of the
  // colour's own alpha.
  c.a *= alpha;
  return c;
}

Color Graphic::FinalColor(float alpha) const { return Tinted(color, alpha); }

bool Graphic::Raycast(glm::vec2 localPoint) const {
  Rect bounds;
  LocalBounds(bounds.min, bounds.max);
  return bounds.Contains(localPoint);
}

}  // namespace SnapOpen::engine

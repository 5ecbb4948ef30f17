#include "platform/render/Graphic.h"

namespace SnapOpen::engine {

Color Graphic::FinalColor(float alpha) const {
  Color c = color;
  if (material) {
    if (material->HasColor("_Tint")) c = c * material->GetColor("_Tint");
    if (material->HasFloat("_Alpha")) c.a *= material->GetFloat("_Alpha");
  }
  c.a *= alpha;
  return c;
}

}  // namespace SnapOpen::engine

/*
 * Paints one quad over the whole output in screen pixels, so its node's matrix plays no part.
 */
#include "platform/render/GradientQuad.h"

namespace SnapOpen::engine {

void GradientQuad::Draw(DrawContext& context) {
  Color bottom = color, top = topColor;
  if (material) {
    bottom = material->GetColor("_Color0", bottom);
    top = material->GetColor("_Color1", top);
  }
  bottom = Tinted(bottom, context.alpha);
  top = Tinted(top, context.alpha);
  glm::vec2 size = context.screenSize;
  // Screen y runs downwards, so size.y is the lower edge and takes the bottom colour.
  context.list.AddQuad({{0.f, size.y}, bottom}, {{size.x, size.y}, bottom}, {{size.x, 0.f}, top}, {{0.f, 0.f}, top});
}

void GradientQuad::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  min = glm::vec2(-1e30f);
  max = glm::vec2(1e30f);
}

}  // namespace SnapOpen::engine

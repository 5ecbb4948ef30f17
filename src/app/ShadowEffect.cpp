/*
 * Draws the mesh of the image on the same node a second time, shifted, grown and tinted, so the
 * shadow takes its shape from the image; without an enabled image it draws nothing.
 */
#include "app/ShadowEffect.h"

#include "platform/core/Node.h"
#include "platform/render/Image.h"

namespace SnapOpen {

void ShadowEffect::Draw(engine::DrawContext& context) {
  auto* image = node().GetComponent<engine::Image>();
  if (!image || !image->enabled()) return;
  engine::Rect rect = context.rect;
  rect.min += effectDistance - glm::vec2(grow);
  rect.max += effectDistance + glm::vec2(grow);
  engine::Color c = Tinted(effectColor, context.alpha);
  // A fading image takes its shadow along: .5 shadow alpha under a .4 image leaves .2.
  c.a *= image->color.a;
  if (c.a <= 0.f) return;
  image->Mesh(rect, context.toScreen).Draw(context.list, context.toScreen, engine::Paint::Solid(c), softness);
}

void ShadowEffect::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  if (auto* image = node().GetComponent<engine::Image>()) {
    image->LocalBounds(min, max);
  } else {
    min = max = glm::vec2(0.f);
  }
}

}  // namespace SnapOpen

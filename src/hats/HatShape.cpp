/*
 * Gilds a shape only for the length of one draw: Draw swaps in the gold colours, hands over to
 * ShapeRenderer, then restores the originals.
 */
#include "hats/HatShape.h"

#include <algorithm>

namespace SnapOpen {

using engine::Color;

Color HatShape::Gild(Color c, const engine::Material& material) {
  if (!IsGold(material)) return c;
  // Lift the darks a little: a black top hat should come out deep gold, not brown.
  const float lightness = 0.18f + 0.78f * std::clamp(0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 0.f, 1.f);
  const Color shadow = material.GetColor(kGoldShadow), mid = material.GetColor(kGoldMid),
              light = material.GetColor(kGoldLight);
  // Black enters at 0.18, about a third of the way from shadow to mid; white enters at 0.96, about
  // 91% of the way from mid to light.
  const Color gold = lightness < 0.55f ? Color::Lerp(shadow, mid, lightness / 0.55f)
                                       : Color::Lerp(mid, light, (lightness - 0.55f) / 0.45f);
  return gold.WithAlpha(c.a);
}

void HatShape::Draw(engine::DrawContext& context) {
  if (!material || !IsGold(*material)) {
    ShapeRenderer::Draw(context);
    return;
  }
  const Color base = color, second = gradientColor;
  color = Gild(base, *material);
  gradientColor = Gild(second, *material);
  ShapeRenderer::Draw(context);
  // Without this, the next draw would gild colours that are already gold.
  color = base;
  gradientColor = second;
}

}  // namespace SnapOpen

// A shape of a hat model: a ShapeRenderer that a gold material turns to polished gold.
// The material's "_Tint" multiplies colours, which would make a blue hat murky under a
// gold tint; a material with the three gold colours instead maps each colour's
// lightness onto a gold ramp, so any hat reads as the same hat cast in gold.
#pragma once

#include "platform/render/ShapeRenderer.h"

namespace SnapOpen {

class HatShape : public engine::ShapeRenderer {
 public:
  static constexpr const char* kGoldShadow = "_GoldShadow";
  static constexpr const char* kGoldMid = "_GoldMid";
  static constexpr const char* kGoldLight = "_GoldLight";

  // The colour as drawn through `material`: gilded when it carries the gold colours.
  static engine::Color Gild(engine::Color c, const engine::Material& material);
  static bool IsGold(const engine::Material& material) { return material.HasColor(kGoldMid); }

  void Draw(engine::DrawContext& context) override;
};

}  // namespace SnapOpen

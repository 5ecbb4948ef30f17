// Bends every character of the texts at and below its node along a curve, so a line of
// text follows an arc or a wave, and spins the whole group. Each character is lifted to
// the curve's height at its centre and turned to the curve's slope there, about the
// middle of its baseline. Bending happens when created and on UpdateText, never per
// frame; a text changed some other way stands straight until the next WarpText.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Text;
}

class WarpTextParent : public engine::Component {
 public:
  std::vector<engine::Text*> m_TextComponents;
  // Height (before CurveScale) by position along the text: 0 its left edge, 1 its right.
  engine::AnimationCurve VertexCurve{{{0.f, 0.f}, {.25f, 2.f}, {.5f, 0.f}, {.75f, 2.f}, {1.f, 0.f}}};
  float SpeedMultiplier = 1.f;  // degrees a second
  float CurveScale = 1.f;

  // Every child text shows `newText`, bent again.
  void UpdateText(const std::string& newText);
  void WarpText();

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

 private:
  void Warp(engine::Text& text) const;
};

}  // namespace SnapOpen

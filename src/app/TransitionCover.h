// The full-screen cover of a scene change, letterbox bars included. Its material's
// "_Alpha" is the progress of the wipe: from 0 to 0.5 a gradient panel with a slanted,
// glowing edge sweeps up over the screen until it covers all of it; from 0.5 to 1 it
// sweeps on upwards and off, uncovering the screen from below. While it is drawn it
// takes every press, so nothing below reacts during a scene change.
//
// `caption` (the canvas group of the title on the cover) is faded in as the screen
// becomes covered and out as the cover leaves.
#pragma once

#include <glm/vec2.hpp>

#include "platform/render/Graphic.h"

namespace SnapOpen {

namespace engine {
class CanvasGroup;
}

class TransitionCover : public engine::Graphic {
 public:
  engine::Color bottomColor = engine::Color::FromHex("#FF4F7E");
  engine::Color topColor = engine::Color::FromHex("#6B3CF0");
  engine::Color edgeColor = engine::Color::FromHex("#FFE27A");
  engine::Color stripeColor{1.f, 1.f, 1.f, .06f};
  float slope = .22f;         // rise of the edge per unit across
  float edgeGlow = 70.f;      // canvas units
  float stripeSpacing = 150.f;
  float stripeWidth = 56.f;
  engine::CanvasGroup* caption = nullptr;

  // The wipe's progress, "_Alpha" of the material (0 without one).
  float progress() const;
  // The caption's alpha at a progress: 1 while the screen is covered, 0 well before and after.
  static float CaptionAlpha(float progress);

  void Draw(engine::DrawContext& context) override;
  // Everywhere.
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;
  bool Raycast(glm::vec2) const override { return true; }
  bool CoversOutput() const override { return true; }

 protected:
  void Update(float deltaTime) override;

 private:
  // The covered side of the edge for a progress: points p with dot(normal, p) <= offset.
  struct HalfPlane {
    glm::vec2 normal;
    float offset;
  };
  HalfPlane Edge(float progress, const engine::Rect& output) const;
};

}  // namespace SnapOpen

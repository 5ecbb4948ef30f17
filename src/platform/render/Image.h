// A user-interface graphic filling its node's rectangle: a rectangle (with rounded
// corners), the ellipse inside it, or a ring of that ellipse. A fill amount below one
// shows only that fraction of the shape, swept round from `fillOrigin` (a progress
// ring). It can blend two colours across the rectangle and show a texture stretched
// over it. Presses hit its whole rectangle.
#pragma once

#include <memory>

#include "platform/render/Graphic.h"
#include "platform/render/Paint.h"
#include "platform/render/ShapeMesh.h"
#include "platform/render/Texture.h"

namespace SnapOpen::engine {

class Image : public Graphic {
 public:
  enum class Shape { Rect, Circle, Ring };

  Shape shape = Shape::Rect;
  float cornerRadius = 0.f;  // Rect, canvas units
  float thickness = 10.f;    // Ring, canvas units
  float fillAmount = 1.f;    // 0..1
  float fillOrigin = 90.f;   // degrees counter-clockwise from the right; 90 is the top
  bool fillClockwise = true;
  bool roundCaps = false;  // a part-filled ring ends in half circles
  // With a gradient `color` is where it starts and `gradientColor` where it ends; the
  // material's "_Color0" and "_Color1", when set, take their places.
  Gradient gradient = Gradient::None;
  Color gradientColor;
  std::shared_ptr<const Texture> texture;
  // Drawn over the whole output, letterbox bars included, whatever the node's rectangle
  // (which still lays out its children): veils and backdrops on a window of any shape.
  // It then takes presses everywhere.
  bool coversWindow = false;

  // The shape for a given rectangle, tessellated for drawing through `toScreen`.
  ShapeMesh Mesh(const Rect& rect, const glm::mat4& toScreen) const;

  // The rectangle it is drawn in: its laid-out one, or the whole output.
  Rect DrawnRect(const DrawContext& context) const;

  void Draw(DrawContext& context) override;
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;
  bool CoversOutput() const override { return coversWindow; }
};

}  // namespace SnapOpen::engine

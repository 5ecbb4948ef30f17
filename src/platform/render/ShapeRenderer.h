// A vector shape in the world (or under a canvas), centred on its node at `offset`, in
// the node's units: circle, ring, arc, rounded rectangle, polygon, capsule or star.
// Drawn with a soft one-pixel edge; a gradient can blend two colours across its
// bounds. Presses hit the shape itself, not its bounding box.
#pragma once

#include <glm/vec2.hpp>
#include <variant>
#include <vector>

#include "platform/render/Graphic.h"
#include "platform/render/Paint.h"
#include "platform/render/ShapeMesh.h"

namespace SnapOpen::engine {

class ShapeRenderer : public Graphic {
 public:
  struct Circle {
    float radius = 0.5f;
  };
  struct Ring {
    float radius = 0.5f;  // outer edge
    float thickness = 0.1f;
  };
  // Angles in degrees, counter-clockwise from the right; a negative sweep runs clockwise.
  struct Arc {
    float radius = 0.5f;
    float thickness = 0.1f;
    float startDegrees = 90.f;
    float sweepDegrees = -90.f;
    bool roundCaps = true;
  };
  struct RoundedRect {
    glm::vec2 size{1.f, 1.f};
    float cornerRadius = 0.1f;
  };
  struct Polygon {
    std::vector<glm::vec2> points;
  };
  // A line with round ends.
  struct Capsule {
    glm::vec2 from{-0.5f, 0.f};
    glm::vec2 to{0.5f, 0.f};
    float width = 0.1f;
  };
  struct Star {
    int points = 5;
    float outerRadius = 0.5f;
    float innerRadius = 0.22f;
  };
  using Shape = std::variant<Circle, Ring, Arc, RoundedRect, Polygon, Capsule, Star>;

  Shape shape = Circle{};
  glm::vec2 offset{0.f, 0.f};
  Gradient gradient = Gradient::None;  // `color` → `gradientColor` across the bounds
  Color gradientColor;
  // The soft edge, in pixels; 0 for a hard one. Each edge's ring is a thin strip that
  // costs a software rasteriser its whole bounding box, which for a long faint edge no
  // one sees soften is most of a screen.
  float feather = 1.f;

  // The shape tessellated for drawing through `toScreen`.
  ShapeMesh Mesh(const glm::mat4& toScreen) const;

  void Draw(DrawContext& context) override;
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;
  bool Raycast(glm::vec2 localPoint) const override;
};

}  // namespace SnapOpen::engine

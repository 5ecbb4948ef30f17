// How a shape is coloured at each point: one colour, or a blend of two running
// bottom → top, left → right or centre → edge, optionally through a texture laid
// over a rectangle. Shapes evaluate it at their vertices.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "platform/render/Color.h"
#include "platform/render/Rect.h"

namespace SnapOpen::engine {

enum class Gradient { None, Vertical, Horizontal, Radial };

struct Paint {
  Gradient gradient = Gradient::None;
  Color start;  // the only colour without a gradient
  Color end;
  glm::vec2 from{0.f};         // linear: where `start` sits; radial: the centre
  glm::vec2 to{0.f};           // linear: where `end` sits
  glm::vec2 radii{1.f};        // radial: where `end` is reached along x and y
  std::uintptr_t texture = 0;  // a Texture::id(), 0 for none
  Rect uvRect;                 // the rectangle the texture covers, its top row at max.y

  static Paint Solid(Color color);
  // A two-colour blend spanning `bounds` (y up): vertical starts at the bottom edge,
  // horizontal at the left edge, radial at the centre and ends at the edges.
  static Paint Over(const Rect& bounds, Gradient gradient, Color start, Color end);

  Color ColorAt(glm::vec2 p) const;
  glm::vec2 UvAt(glm::vec2 p) const;
};

}  // namespace SnapOpen::engine

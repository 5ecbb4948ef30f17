// An axis-aligned rectangle by its corners, in whatever units its user works in
// (canvas units, world units, screen pixels).
#pragma once

#include <glm/vec2.hpp>

namespace SnapOpen::engine {

struct Rect {
  glm::vec2 min{0.f, 0.f};
  glm::vec2 max{0.f, 0.f};

  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const Rect&) const = default;
};

}  // namespace SnapOpen::engine

// Drawing a hat model in code: each call adds one shape to the sketch's node, later
// calls on top of earlier ones, all at the sketch's sorting order. A part that moves on
// its own (an ear, a propeller) is drawn on a child sketch.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "hats/HatShape.h"
#include "platform/render/Color.h"
#include "platform/render/Paint.h"

namespace SnapOpen {

namespace engine {
class Node;
}

class HatSketch {
 public:
  // A solid colour or a two-colour blend across the shape's bounds.
  struct Fill {
    engine::Color from;
    engine::Color to = from;
    engine::Gradient gradient = engine::Gradient::None;

    Fill(engine::Color color) : from(color) {}  // NOLINT: a colour is a solid fill
    Fill(engine::Color a, engine::Color b, engine::Gradient g) : from(a), to(b), gradient(g) {}
    static Fill Up(engine::Color bottom, engine::Color top) { return {bottom, top, engine::Gradient::Vertical}; }
    static Fill Across(engine::Color left, engine::Color right) {
      return {left, right, engine::Gradient::Horizontal};
    }
    static Fill Glow(engine::Color centre, engine::Color edge) { return {centre, edge, engine::Gradient::Radial}; }
  };

  static constexpr engine::Color Hex(std::uint32_t rgb, float alpha = 1.f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
            static_cast<float>(rgb & 0xFF) / 255.f, alpha};
  }

  HatSketch(engine::Node& node, int sortingOrder) : node_(&node), sortingOrder_(sortingOrder) {}

  engine::Node& node() const { return *node_; }
  int sortingOrder() const { return sortingOrder_; }
  // A child node at `at`, turned `degrees` about z, drawn after everything so far.
  HatSketch Part(std::string name, glm::vec2 at = {0.f, 0.f}, float degrees = 0.f) const;

  HatShape& Circle(glm::vec2 center, float radius, Fill fill) const;
  HatShape& Ellipse(glm::vec2 center, glm::vec2 radii, Fill fill) const;
  HatShape& Box(glm::vec2 center, glm::vec2 size, float cornerRadius, Fill fill) const;
  HatShape& Outline(std::vector<glm::vec2> corners, Fill fill) const;
  // A stroke with round ends.
  HatShape& Line(glm::vec2 from, glm::vec2 to, float width, Fill fill) const;
  HatShape& Ring(glm::vec2 center, float radius, float thickness, Fill fill) const;
  HatShape& Arc(glm::vec2 center, float radius, float thickness, float startDegrees, float sweepDegrees,
                Fill fill) const;
  HatShape& Star(glm::vec2 center, int points, float outerRadius, float innerRadius, Fill fill) const;

 private:
  engine::Node* node_;
  int sortingOrder_;

  HatShape& Add(HatShape::Shape shape, glm::vec2 offset, const Fill& fill) const;
};

}  // namespace SnapOpen

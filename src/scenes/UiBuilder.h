// Small helpers that build user-interface nodes in canvas units (1080 × 1920, y up,
// origin at the parent's anchor), so scene builders read as a layout.
#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/TextLayout.h"

namespace SnapOpen {

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace ui {

inline constexpr glm::vec2 kCentre{0.5f, 0.5f};
inline constexpr glm::vec2 kTop{0.5f, 1.f};
inline constexpr glm::vec2 kBottom{0.5f, 0.f};
inline constexpr glm::vec2 kLeft{0.f, 0.5f};

// A node anchored at `anchor` of its parent, `position` from there, of `size`.
engine::Node& Node(engine::Node& parent, std::string name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
// A node stretched over its whole parent.
engine::Node& Fill(engine::Node& parent, std::string name);

engine::Image& Panel(engine::Node& node, engine::Color color, float cornerRadius = 0.f);
engine::Text& Label(engine::Node& node, std::string text, float fontSize, engine::Color color,
                    engine::HorizontalAlignment alignment = engine::HorizontalAlignment::Center);
// A drawn shape on `node`, `offset` from its centre.
engine::ShapeRenderer& Shape(engine::Node& node, engine::ShapeRenderer::Shape shape, engine::Color color,
                             glm::vec2 offset = {0.f, 0.f});
// A rounded button with a label; returns the button (its node holds the face image).
engine::Button& TextButton(engine::Node& parent, std::string name, std::string label, glm::vec2 anchor,
                           glm::vec2 position, glm::vec2 size, engine::Color face, engine::Color text);

}  // namespace ui
}  // namespace SnapOpen

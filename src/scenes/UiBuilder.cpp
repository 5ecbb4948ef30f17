/*
 * Each helper adds one child node or one component, fills in its basic fields and returns a
 * reference, so that a builder can go on adjusting what it just made. The parent or node passed in
 * owns the result. TextButton is the one composite, made from Node, Panel and Label.
 */
#include "scenes/UiBuilder.h"

#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"

namespace SnapOpen::ui {

// Equal minimum and maximum anchors pin the node to one point, so `size` is its real size and a
// resized parent moves it without stretching it.
engine::Node& Node(engine::Node& parent, std::string name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  engine::Node& node = parent.CreateChild(std::move(name));
  node.rect.anchorMin = node.rect.anchorMax = anchor;
  node.rect.anchoredPosition = position;
  node.rect.sizeDelta = size;
  return node;
}

engine::Node& Fill(engine::Node& parent, std::string name) {
  engine::Node& node = parent.CreateChild(std::move(name));
  node.rect.Fill();
  return node;
}

engine::Image& Panel(engine::Node& node, engine::Color color, float cornerRadius) {
  auto& image = node.AddComponent<engine::Image>();
  image.color = color;
  image.cornerRadius = cornerRadius;
  return image;
}

// The text box is copied from the node's size at this moment. Size the node before calling, and
// set `size` again if the node changes later.
engine::Text& Label(engine::Node& node, std::string text, float fontSize, engine::Color color,
                    engine::HorizontalAlignment alignment) {
  auto& label = node.AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  label.horizontalAlignment = alignment;
  label.verticalAlignment = engine::VerticalAlignment::Middle;
  label.size = node.rect.sizeDelta;
  return label;
}

// May be called repeatedly on one node, each call adding another renderer; the padlock's shackle
// is built from three.
engine::ShapeRenderer& Shape(engine::Node& node, engine::ShapeRenderer::Shape shape, engine::Color color,
                             glm::vec2 offset) {
  auto& part = node.AddComponent<engine::ShapeRenderer>();
  part.shape = std::move(shape);
  part.color = color;
  part.offset = offset;
  return part;
}

engine::Button& TextButton(engine::Node& parent, std::string name, std::string label, glm::vec2 anchor,
                           glm::vec2 position, glm::vec2 size, engine::Color face, engine::Color text) {
  engine::Node& node = Node(parent, std::move(name), anchor, position, size);
  // A radius of half the height gives round ends: a button 140 high gets a radius of 70 and,
  // below, a font size of about 59.
  auto& image = Panel(node, face, size.y * 0.5f);
  image.gradient = engine::Gradient::Vertical;
  // A quarter of the way to white. The target keeps the face's own alpha, so a translucent button
  // does not turn more opaque along the gradient.
  image.gradientColor = engine::Color::Lerp(face, engine::Color{1.f, 1.f, 1.f, face.a}, 0.25f);
  image.raycastTarget = true;
  // The caption has its own node, so it can sit 4 units above the middle without moving the face.
  engine::Node& caption = Node(node, "Label", kCentre, {0.f, 4.f}, size);
  auto& t = Label(caption, std::move(label), size.y * 0.42f, text);
  t.shadow.enabled = true;
  return node.AddComponent<engine::Button>();
}

}  // namespace SnapOpen::ui

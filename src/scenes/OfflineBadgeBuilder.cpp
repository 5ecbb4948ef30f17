#include "scenes/OfflineBadgeBuilder.h"

#include "app/OfflineBadge.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

using engine::Color;
using Shape = engine::ShapeRenderer;

OfflineBadge& BuildOfflineBadge(engine::Node& header, float width) {
  const glm::vec2 size{width, 104.f};
  const Color white{1.f, 1.f, 1.f, 1.f};
  const Color face = Color::FromHex("#E8455F");
  // The header keeps its left end, before the counters, for it.
  engine::Node& holder = ui::Node(header, "Offline Badge", ui::kLeft, {size.x / 2.f, 0.f}, size);
  engine::Node& badge = ui::Fill(holder, "Badge");
  auto& pill = ui::Panel(badge, face, 30.f);
  pill.gradient = engine::Gradient::Vertical;
  pill.gradientColor = Color::FromHex("#FF7A6E");
  pill.raycastTarget = true;

  // A signal of three bands, struck through, over the word.
  engine::Node& icon = ui::Node(badge, "Icon", ui::kCentre, {0.f, 18.f}, {56.f, 56.f});
  ui::Shape(icon, Shape::Arc{23.f, 5.5f, 45.f, 90.f, true}, white, {0.f, -12.f});
  ui::Shape(icon, Shape::Arc{13.f, 5.5f, 45.f, 90.f, true}, white, {0.f, -12.f});
  ui::Shape(icon, Shape::Circle{4.5f}, white, {0.f, -12.f});
  ui::Shape(icon, Shape::Capsule{{-17.f, -19.f}, {17.f, 19.f}, 10.f}, face);
  ui::Shape(icon, Shape::Capsule{{-17.f, -19.f}, {17.f, 19.f}, 5.f}, white);

  // Wide enough for the longer word, CONNECTING, on one line at a readable size.
  engine::Node& word = ui::Node(badge, "Label", ui::kBottom, {0.f, 22.f}, {size.x - 12.f, 34.f});
  auto& label = ui::Label(word, OfflineBadge::kOfflineText, 26.f, white);
  label.size.reset();
  label.autoSize = true;
  label.minFontSize = 22.f;
  label.characterSpacing = .5f;

  auto& component = holder.AddComponent<OfflineBadge>();
  component.badge = &badge;
  component.button = &badge.AddComponent<engine::Button>();
  component.label = &label;
  return component;
}

}  // namespace SnapOpen

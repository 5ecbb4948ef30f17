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

OfflineBadge& BuildOfflineBadge(engine::Node& header, float rightEnd) {
  constexpr glm::vec2 kSize{234.f, 84.f};
  const Color white{1.f, 1.f, 1.f, 1.f};
  const Color face = Color::FromHex("#E8455F");
  // Right of the counters, where the header has room for the longest word on one line.
  engine::Node& holder = ui::Node(header, "Offline Badge", {1.f, .5f}, {-rightEnd - kSize.x / 2.f, 0.f}, kSize);
  engine::Node& badge = ui::Fill(holder, "Badge");
  auto& pill = ui::Panel(badge, face, kSize.y / 2.f);
  pill.gradient = engine::Gradient::Vertical;
  pill.gradientColor = Color::FromHex("#FF7A6E");
  pill.raycastTarget = true;

  // A signal of three bands, struck through, before the word.
  engine::Node& icon = ui::Node(badge, "Icon", ui::kLeft, {42.f, 0.f}, {56.f, 56.f});
  ui::Shape(icon, Shape::Arc{23.f, 5.5f, 45.f, 90.f, true}, white, {0.f, -12.f});
  ui::Shape(icon, Shape::Arc{13.f, 5.5f, 45.f, 90.f, true}, white, {0.f, -12.f});
  ui::Shape(icon, Shape::Circle{4.5f}, white, {0.f, -12.f});
  ui::Shape(icon, Shape::Capsule{{-17.f, -19.f}, {17.f, 19.f}, 10.f}, face);
  ui::Shape(icon, Shape::Capsule{{-17.f, -19.f}, {17.f, 19.f}, 5.f}, white);

  engine::Node& word = ui::Node(badge, "Label", {1.f, .5f}, {-84.f, 0.f}, {152.f, 40.f});
  auto& label = ui::Label(word, OfflineBadge::kOfflineText, 30.f, white);
  label.size.reset();
  label.autoSize = true;
  label.minFontSize = 22.f;
  label.characterSpacing = 1.f;

  auto& component = holder.AddComponent<OfflineBadge>();
  component.badge = &badge;
  component.button = &badge.AddComponent<engine::Button>();
  component.label = &label;
  return component;
}

}  // namespace SnapOpen

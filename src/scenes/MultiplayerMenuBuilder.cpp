/*
 * Lays out the multiplayer panel and hands its parts to one MultiplayerMenu component. Nodes go in
 * from back to front: veil, card, controls, then an empty holder for the leaderboard. No rows are
 * made up front; the component receives BuildRow as a factory, together with the holder to pass to
 * it. It is added once its parts exist and keeps plain pointers to them and to the caller's open
 * button, so those nodes must stay alive as long as it uses them.
 */
#include "scenes/MultiplayerMenuBuilder.h"

#include <string>

#include "app/BubbleButton.h"
#include "app/MenuInfoBubble.h"
#include "multiplayer/MultiplayerMenu.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

using ui::kInk;
const Color kViolet = Color::FromHex("#6A3FE0");
const Color kVeil{0.05f, 0.03f, 0.14f, 0.6f};
constexpr glm::vec2 kSwitchSize{360.f, 96.f};
constexpr float kRowStep = 84.f;
constexpr glm::vec2 kRowSize{820.f, 76.f};

// A half of the switch: a clear face over the sliding highlight, and its caption.
engine::Button& SwitchButton(Node& parent, const std::string& name, const std::string& label, float x) {
  Node& node = ui::Node(parent, name, ui::kCentre, {x, 0.f}, kSwitchSize);
  // Alpha 0 leaves the highlight behind it visible, while raycastTarget still lets the clear face
  // take the press for the Button on this node.
  ui::Panel(node, Color{1.f, 1.f, 1.f, 0.f}).raycastTarget = true;
  ui::Label(ui::Fill(node, "Label"), label, 40.f, Color{}).size = kSwitchSize;
  return node.AddComponent<engine::Button>();
}

// One row: "{place}. {name}" on the left, the points on the right. Names are shown as
// typed, never as tags.
MenuInfoBubble& BuildRow(Node& holder) {
  int index = 0;
  // Counts only the rows that are staying: one marked for destruction is still a child, and
  // counting it would start a refreshed list below the old one. With two rows kept, the next is
  // centred at -84 × 2.5 = -210. The count comes before the new row is created, or the row would
  // count itself.
  for (std::size_t i = 0; i < holder.childCount(); ++i) index += holder.GetChild(i).destroyPending() ? 0 : 1;
  Node& row = ui::Node(holder, "Leaderboard Row", ui::kTop, {0.f, -kRowStep * (static_cast<float>(index) + .5f)},
                       kRowSize);
  ui::Panel(row, kInk.WithAlpha(.88f), kRowSize.y * .5f);
  auto& bubble = row.AddComponent<MenuInfoBubble>();
  // 70 less than the row leaves 35 units clear at either end. Both labels share this box and are
  // kept apart by alignment alone.
  const glm::vec2 textSize{kRowSize.x - 70.f, kRowSize.y};
  bubble.titleText = &ui::Label(ui::Node(row, "Title", ui::kCentre, {0.f, 0.f}, textSize), "", 38.f, Color{},
                                engine::HorizontalAlignment::Left);
  bubble.titleText->richText = false;
  bubble.levelText = &ui::Label(ui::Node(row, "Points", ui::kCentre, {0.f, 0.f}, textSize), "", 38.f, Color{},
                                engine::HorizontalAlignment::Right);
  for (engine::Text* t : {bubble.titleText, bubble.levelText}) t->shadow.enabled = true;
  return bubble;
}

}  // namespace

MultiplayerMenu& BuildMultiplayerMenu(Node& menu, BubbleButton& open) {
  Node& panel = ui::Fill(menu, "Multiplayer Panel");
  auto& veil = ui::Panel(ui::Fill(panel, "Veil"), kVeil);
  veil.raycastTarget = true;
  veil.coversWindow = true;
  // Below the header, which stays over the menu.
  Node& card = ui::Node(panel, "Card", ui::kCentre, {0.f, -90.f}, {960.f, 1560.f});
  BuildCardFace(card, 70.f, .4f, 18.f).raycastTarget = true;
  auto& title = ui::Label(ui::Node(card, "Title", ui::kTop, {0.f, -95.f}, {800.f, 110.f}), "MULTIPLAYER", 72.f, kViolet);
  title.characterSpacing = 8.f;
  BubbleStyle round = BubbleStyle::Pink();
  round.fontSize = 76.f;
  BubbleButton& close =
      BuildBubbleButton(card, "Close Multiplayer Button", "\u00D7", {1.f, 1.f}, {-30.f, -30.f}, {110.f, 110.f}, round);
  BubbleButton& findMatch = BuildBubbleButton(card, "Find Match Button", "FIND MATCH", ui::kTop, {0.f, -270.f},
                                              {700.f, 160.f}, BubbleStyle::Orange());

  // Two halves of 360 plus 16 leave 8 units beside the highlight, matching the (112 - 96) / 2 = 8
  // above and below it.
  Node& switchBar = ui::Node(card, "Leaderboard Switch", ui::kTop, {0.f, -450.f}, {2.f * kSwitchSize.x + 16.f, 112.f});
  ui::Panel(switchBar, kInk, 56.f);
  // Starts under the left half, and is created before the two buttons so that their captions are
  // drawn over it.
  Node& highlight = ui::Node(switchBar, "Switch Highlight", ui::kCentre, {-kSwitchSize.x * .5f, 0.f}, kSwitchSize);
  auto& glow = ui::Panel(highlight, kViolet, kSwitchSize.y * .5f);
  glow.gradient = engine::Gradient::Vertical;
  glow.gradientColor = Color::FromHex("#9B7BFF");
  engine::Button& you = SwitchButton(switchBar, "Around You Button", "AROUND YOU", -kSwitchSize.x * .5f);
  engine::Button& top = SwitchButton(switchBar, "Top Button", "TOP 10", kSwitchSize.x * .5f);

  // The position is the holder's centre: a top edge at -535 less half of ten rows gives -955.
  // BuildRow measures from that top edge, and an eleventh row would fall outside the holder.
  Node& holder = ui::Node(card, "Leaderboard Rows", ui::kTop, {0.f, -535.f - 5.f * kRowStep},
                          {kRowSize.x, 10.f * kRowStep});

  auto& multiplayer = panel.AddComponent<MultiplayerMenu>();
  multiplayer.leaderScrollObj = [](Node& parent) -> MenuInfoBubble& { return BuildRow(parent); };
  multiplayer.leaderScrollHolder = &holder;
  multiplayer.findMatchButton = &findMatch;
  multiplayer.youLeaderButton = &you;
  multiplayer.topLeaderButton = &top;
  multiplayer.leaderButtonBG = &highlight;
  multiplayer.panel = &panel;
  multiplayer.openButton = &open;
  multiplayer.closeButton = &close;
  return multiplayer;
}

}  // namespace SnapOpen

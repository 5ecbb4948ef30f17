/*
 * Builds the two screens that follow a multiplayer match, the payout card and the table of
 * results, each on its own canvas. A single MultiplayerUI component is created first, and the two
 * builders fill in its pointers to texts, buttons, canvases and groups. Both screens come from
 * HiddenPanel, which leaves them disabled and fully transparent. The texts start empty or at zero,
 * and the table gets further rows through the makeRow function stored in the component.
 */
#include "scenes/MultiplayerUIBuilder.h"

#include <string>

#include "app/BubbleButton.h"
#include "app/MenuInfoBubble.h"
#include "multiplayer/MultiplayerUI.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

// Over the game's own screens (20), under the header (30).
constexpr int kPayoutCanvasOrder = 24;
// One above the payout, so the table covers it if both are shown.
constexpr int kTableCanvasOrder = 25;

using ui::kInk;
const Color kViolet = Color::FromHex("#6A3FE0");
const Color kVeil{0.05f, 0.03f, 0.14f, 0.55f};
const Color kPill = Color::FromHex("#E6DDFF");
const Color kGold = Color::FromHex("#FFC93C");
const Color kPink = Color::FromHex("#FF5C8A");
const Color kMint = Color::FromHex("#3DD6A8");
const Color kSky = Color::FromHex("#5AA9FF");

// A hidden screen-space canvas; its panel (the node that fades and slides) is returned.
Node& HiddenPanel(engine::Scene& scene, const std::string& name, int order, glm::vec2 size, engine::Canvas*& canvas,
                  engine::CanvasGroup*& group) {
  Node& root = scene.CreateNode(name + " Canvas");
  canvas = &root.AddComponent<engine::Canvas>();
  canvas->sortOrder = order;
  // The panel is hidden twice over: showing it takes both enabling the canvas and raising the
  // group's alpha from 0.
  canvas->SetEnabled(false);
  Node& panel = ui::Fill(root, name);
  group = &panel.AddComponent<engine::CanvasGroup>();
  group->alpha = 0.f;
  // The veil takes presses so the lock below does not.
  auto& veil = ui::Panel(ui::Fill(panel, "Veil"), kVeil);
  veil.raycastTarget = true;
  veil.coversWindow = true;
  // The card must stay the panel's second child, after the veil: both builders fetch it with
  // GetChild(1), and the order also draws it over the veil.
  Node& card = ui::Node(panel, "Card", ui::kCentre, {0.f, -40.f}, size);
  BuildCardFace(card, 70.f, .4f, 18.f).raycastTarget = true;
  return panel;
}

engine::Text& Caption(Node& parent, const std::string& name, const std::string& text, glm::vec2 position,
                      glm::vec2 size, float fontSize, Color color) {
  Node& node = ui::Node(parent, name, ui::kCentre, position, size);
  return ui::Label(node, text, fontSize, color);
}

void BuildPayout(engine::Scene& scene, MultiplayerUI& ui) {
  Node& panel = HiddenPanel(scene, "Multiplayer Payout", kPayoutCanvasOrder, {900.f, 1240.f}, ui.payoutCanvas,
                            ui.payoutGroup);
  Node& card = panel.GetChild(1);

  Caption(card, "Heading", "YOU PLACED", {0.f, 500.f}, {800.f, 90.f}, 58.f, kInk).characterSpacing = 12.f;
  // The shadow first, so the placing is drawn over it.
  ui.placementShadowText =
      &Caption(card, "Placement Shadow", "", {10.f, 268.f}, {800.f, 330.f}, 300.f, kInk.WithAlpha(.22f));
  // The shadow is a separate text, 10 units right and 12 down, so a new placing has to be written
  // to both.
  ui.placementText = &Caption(card, "Placement", "", {0.f, 280.f}, {800.f, 330.f}, 300.f, kViolet);

  Node& points = ui::Node(card, "Points", ui::kCentre, {0.f, 60.f}, {720.f, 100.f});
  ui::Panel(points, kPill, 50.f);
  ui.leaderboardRewardText = &ui::Label(ui::Fill(points, "Text"), "", 44.f, kViolet);
  ui.leaderboardRewardText->size = glm::vec2{720.f, 100.f};
  ui.leaderboardRewardText->characterSpacing = 4.f;

  Node& gems = ui::Node(card, "Gems", ui::kCentre, {0.f, -110.f}, {600.f, 190.f});
  Node& icon = BuildGemIcon(gems, 150.f);
  // The gem spans -215 to -65 and the amount's box -80 to 220, which keeps the pair roughly
  // centred on the card.
  icon.rect.anchoredPosition = {-140.f, 0.f};
  Node& amount = ui::Node(gems, "Payout Text", ui::kCentre, {70.f, 0.f}, {300.f, 190.f});
  ui.payoutText = &ui::Label(amount, "0", 150.f, kInk);

  Node& burst = card.CreateChild("Payout Explosion");
  // Centred on the placing, so the confetti bursts out of the number.
  burst.rect.anchoredPosition = {0.f, 280.f};
  auto& particles = burst.AddComponent<engine::ParticleSystem>();
  particles.particleShape = engine::ParticleSystem::ParticleShape::Confetti;
  // All 80 pieces leave at time 0. A piece shot straight up at the top speed of 1300 slows to a
  // stop after 1300 / 1500, about 0.87 s, just inside the shortest lifetime of 0.9 s.
  particles.bursts = {{0.f, 80}};
  particles.lifetime = {0.9f, 1.6f};
  particles.startSpeed = {600.f, 1300.f};
  particles.startSize = {16.f, 30.f};
  particles.gravity = {0.f, -1500.f};
  particles.startColors = {kGold, kPink, kMint, kSky};
  ui.payoutExplosion = &particles;

  ui.doubleButton = &BuildBubbleButton(card, "Double Gems Button", "DOUBLE GEMS", ui::kCentre, {0.f, -310.f},
                                       {620.f, 140.f}, BubbleStyle::Green());
  ui.shareButton = &BuildBubbleButton(card, "Share Placing Button", "SHARE", ui::kCentre, {-200.f, -490.f},
                                      {360.f, 120.f}, BubbleStyle::Blue());
  ui.payoutMenuButton = &BuildBubbleButton(card, "Payout Menu Button", "MENU", ui::kCentre, {200.f, -490.f},
                                           {360.f, 120.f}, BubbleStyle::Orange());
  ui.payoutCloseButton = &BuildCloseButton(card, "Close Payout Button", {1.f, 1.f}, {-30.f, -30.f});
}

// One row of the match table: the place and name on the left, the taps on the right.
MenuInfoBubble& BuildRow(Node& holder, const std::string& name, float y) {
  Node& row = ui::Node(holder, name, ui::kTop, {0.f, y}, {800.f, 88.f});
  ui::Panel(row, kInk.WithAlpha(.88f), 44.f);
  auto& bubble = row.AddComponent<MenuInfoBubble>();
  // Title and level fill the same 720-wide box and are kept apart only by their alignment. The box
  // leaves 40 units free at each end of the 800-wide row, clear of the rounded ends.
  bubble.titleText = &ui::Label(ui::Node(row, "Title", ui::kCentre, {0.f, 0.f}, {720.f, 88.f}), "", 42.f, kInk,
                                engine::HorizontalAlignment::Left);
  bubble.levelText = &ui::Label(ui::Node(row, "Level", ui::kCentre, {0.f, 0.f}, {720.f, 88.f}), "", 42.f, kInk,
                                engine::HorizontalAlignment::Right);
  // Players' names are shown as typed, never as tags.
  bubble.titleText->richText = false;
  for (engine::Text* t : {bubble.titleText, bubble.levelText}) t->shadow.enabled = true;
  return bubble;
}

// Stacks the title, space for ten rows, the player's own result and two buttons from top to bottom
// of the card.
void BuildMatchTable(engine::Scene& scene, MultiplayerUI& ui) {
  Node& panel = HiddenPanel(scene, "Match Table", kTableCanvasOrder, {900.f, 1500.f}, ui.leaderboardCanvas,
                            ui.leaderboardGroup);
  Node& card = panel.GetChild(1);
  ui.leaderboardTopText = &Caption(card, "Top Text", "", {0.f, 640.f}, {820.f, 120.f}, 80.f, kViolet);

  constexpr float kRowStep = 96.f;
  // Ten steps of 96 make the holder 960 high, from 560 down to -400 on the card. Rows are 88 high,
  // so 8 units remain between neighbours.
  ui.leaderboardBubbleHolder = &ui::Node(card, "Rows", ui::kCentre, {0.f, 80.f}, {800.f, 10.f * kRowStep});
  // The template takes the first slot, half a step below the holder's top, and counts as a child
  // when later rows are placed.
  ui.templateLeaderboard = &BuildRow(*ui.leaderboardBubbleHolder, "Row", -kRowStep * .5f);
  // The lambda outlives this function but holds no reference to it: kRowStep is constexpr, so it
  // can be read without a capture.
  ui.makeRow = [](Node& holder) -> MenuInfoBubble& {
    // The child count is read before the new row is added, so it is the row's index. With only the
    // template present it is 1 and the row goes to -144, one step below the template's -48. Rows
    // hidden but not removed still take up a slot.
    return BuildRow(holder, "Row", -kRowStep * (static_cast<float>(holder.childCount()) + .5f));
  };

  Node& own = ui::Node(card, "Your Result", ui::kCentre, {0.f, -468.f}, {820.f, 96.f});
  ui::Panel(own, kViolet, 48.f);
  // A y of -48 is the middle of the 96-high strip, since the offset runs from its top edge.
  ui.playerLeaderboard = &BuildRow(own, "Player Row", -48.f);
  // BuildRow gives each row a dark plate; here it is made transparent so the violet strip behind
  // shows instead. The lookup relies on BuildRow having put an Image on the row's own node.
  ui.playerLeaderboard->node().GetComponent<engine::Image>()->color = Color{1.f, 1.f, 1.f, 0.f};

  ui.leadboardMenuButton = &BuildBubbleButton(card, "Table Menu Button", "MENU", ui::kCentre, {-210.f, -628.f},
                                              {380.f, 120.f}, BubbleStyle::Orange());
  ui.leaderboardPlayAgainButton = &BuildBubbleButton(card, "Play Again Button", "PLAY AGAIN", ui::kCentre,
                                                     {210.f, -628.f}, {380.f, 120.f}, BubbleStyle::Green());
}

}  // namespace

// The component sits on a node apart from both canvases, so hiding either screen does not touch
// it. It has to exist before the builders run, as they write straight into its fields.
MultiplayerUI& BuildMultiplayerUI(engine::Scene& scene) {
  auto& ui = scene.CreateNode("Multiplayer UI").AddComponent<MultiplayerUI>();
  BuildPayout(scene, ui);
  BuildMatchTable(scene, ui);
  return ui;
}

}  // namespace SnapOpen

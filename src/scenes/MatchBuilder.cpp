/*
 * Sets up a match around a player's lock that already exists: two empty rows for opponents in the
 * world, a canvas with two texts, and the MultiplayerMatch that ties them together. Opponents come
 * later, through the match's lockTemplate: each call builds one lock in a row and spaces that row
 * afresh. An opponent is the ordinary lock model with a MultiplayerLock as its component, enlarged
 * to canvas units and then given a seat, a shadow, a name plate and a placing label.
 */
#include "scenes/MatchBuilder.h"

#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/MultiplayerMatch.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Canvas.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"
#include "scenes/LockBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;
using engine::ShapeRenderer;

namespace {

using ui::kWhite;
using ui::kInk;

// Opponents are laid out in canvas units (1080 × 1920, y up, origin at the centre),
// the units their fly-in, bobbing and fly-out are given in.
constexpr float kCanvasToWorld = 2.f * GameManager::kMultiplayerOrthographicSize / engine::Canvas::kReferenceSize.y;
// A lock model is 0.30 world units wide: this makes an opponent about 170 canvas units.
constexpr float kOpponentScale = 560.f;
constexpr glm::vec2 kSeatSize{196.f, 300.f};
constexpr float kSeatCentreY = -20.f;
constexpr float kNamePlateY = -100.f;
constexpr float kPlacingY = -160.f;

// Rows above and below the player's lock: four on top, five beneath.
constexpr float kTopRowY = 610.f;
constexpr float kTopRowPitch = 250.f;
constexpr float kBottomRowY = -670.f;
// Five seats at this pitch have their outer centres 424 from the middle and their outer edges at
// 522, inside the canvas's half width of 540.
constexpr float kBottomRowPitch = 212.f;

// A row stays centred on its holder however many opponents it holds.
void CentreRow(Node& holder, float pitch) {
  // The middle index sits at x = 0: four children at pitch 250 land on -375, -125, 125 and 375.
  // Only x is written, and an empty holder is left as it is.
  const float middle = static_cast<float>(holder.childCount() - 1) / 2.f;
  for (std::size_t i = 0; i < holder.childCount(); ++i)
    holder.GetChild(i).localPosition.x = (static_cast<float>(i) - middle) * pitch;
}

Node& WorldLabelNode(Node& parent, std::string name, glm::vec2 position, glm::vec2 size) {
  Node& node = parent.CreateChild(std::move(name));
  node.localPosition = {position.x, position.y, 0.f};
  node.rect.sizeDelta = size;
  return node;
}

}  // namespace

// The order of the children matters to users of the lock: BuildLock leaves the body and two bursts
// at 0 to 2, then come seat 3, shadow 4, name plate 5 and placing 6. A pressable lock would put
// its button at 3 and shift the rest.
MultiplayerLock& BuildOpponentLock(Node& holder) {
  LockBuildOptions options;
  options.name = "Opponent";
  options.pressable = false;
  options.acceptsKeys = false;
  options.makeLock = [](Node& root) -> Lock& { return root.AddComponent<MultiplayerLock>(); };
  auto& lock = static_cast<MultiplayerLock&>(BuildLock(holder, options));
  Node& root = lock.node();
  // The model is built in world units; its body, bursts included, is scaled up to canvas units.
  for (std::size_t i = 0; i < root.childCount(); ++i) root.GetChild(i).localScale = glm::vec3(kOpponentScale);

  // This and the children after it are made once the scaling loop is done, so they escape its
  // factor and their sizes are canvas units.
  Node& seat = root.CreateChild("Seat");
  seat.localPosition.y = kSeatCentreY;
  auto& card = seat.AddComponent<ShapeRenderer>();
  card.shape = ShapeRenderer::RoundedRect{kSeatSize, 36.f};
  card.color = Color{1.f, 1.f, 1.f, 0.10f};
  card.gradient = engine::Gradient::Vertical;
  card.gradientColor = Color{1.f, 1.f, 1.f, 0.03f};
  // Card and shadow, at 2 and 3, lie over the pop burst (1) and under the body's side (9). The
  // plate and labels, from 20 up, lie over the whole lock, whose highest order is 17.
  card.sortingOrder = 2;

  Node& shadow = root.CreateChild("Shadow");
  shadow.localPosition.y = -62.f;
  shadow.localScale = {1.f, 0.16f, 1.f};
  auto& blot = shadow.AddComponent<ShapeRenderer>();
  blot.shape = ShapeRenderer::Circle{70.f};
  blot.color = Color{0.f, 0.f, 0.f, 0.16f};
  blot.sortingOrder = 3;

  Node& plate = WorldLabelNode(root, "Name Plate", {0.f, kNamePlateY}, {184.f, 50.f});
  auto& back = plate.AddComponent<ShapeRenderer>();
  back.shape = ShapeRenderer::RoundedRect{{184.f, 50.f}, 25.f};
  back.color = Color{0.f, 1.f, 1.f, 0.7f};
  back.sortingOrder = 20;
  Node& name = WorldLabelNode(plate, "Name", {0.f, 2.f}, {170.f, 50.f});
  auto& nameText = ui::Label(name, "", 34.f, kInk);
  nameText.richText = false;  // players choose their names: shown as typed
  nameText.autoSize = true;
  nameText.minFontSize = 20.f;
  nameText.sortingOrder = 21;

  Node& placing = WorldLabelNode(root, "Placing", {0.f, kPlacingY}, {196.f, 120.f});
  // Inactive and at zero scale: showing the label takes both SetActive and a scale above 0.
  placing.localScale = glm::vec3(0.f);
  placing.SetActive(false);  // until the lock is out
  auto& placingText = ui::Label(placing, "", 110.f, kWhite);
  placingText.shadow.enabled = true;
  placingText.sortingOrder = 22;

  lock.nameText = &nameText;
  lock.placingText = &placingText;
  // The plate behind the name, not the seat card.
  lock.bgSprite = &back;
  return lock;
}

MultiplayerMatch& BuildMatch(engine::Scene& scene, Lock& playerLock, InGameUI& ui, HatDatabase* hats) {
  Node& opponents = scene.CreateNode("Opponents");
  opponents.localScale = glm::vec3(kCanvasToWorld);
  // Despite the names, Left holds the top row and Right the bottom one.
  Node& top = opponents.CreateChild("Lock Holder Left");
  top.localPosition.y = kTopRowY;
  Node& bottom = opponents.CreateChild("Lock Holder Right");
  bottom.localPosition.y = kBottomRowY;

  Node& canvasNode = scene.CreateNode("Multiplayer Canvas");
  auto& canvas = canvasNode.AddComponent<engine::Canvas>();
  canvas.sortOrder = 5;
  canvas.SetEnabled(false);
  ui.multiplayerCanvas = &canvas;

  // Between the top row and the player's shackle.
  Node& count = ui::Node(canvasNode, "Countdown Text", ui::kCentre, {0.f, 350.f}, {600.f, 190.f});
  auto& countText = ui::Label(count, "", 170.f, kWhite);
  countText.shadow.enabled = true;
  Node& left = ui::Node(canvasNode, "Players Left Text", ui::kTop, {0.f, -105.f}, {500.f, 170.f});
  auto& leftText = ui::Label(left, "", 130.f, kWhite);
  leftText.shadow.enabled = true;

  Node& controller = scene.CreateNode("Multiplayer Match");
  auto& match = controller.AddComponent<MultiplayerMatch>();
  match.playerLock = &playerLock;
  match.hats = hats;
  match.lockHolderLeft = &top;
  match.lockHolderRight = &bottom;
  match.countdownText = &countText;
  match.playersLeftText = &leftText;
  // Capturing the match by reference works because the closure is stored in that same match.
  match.lockTemplate = [&match](Node& holder) -> MultiplayerLock& {
    MultiplayerLock& lock = BuildOpponentLock(holder);
    // A new lock moves its neighbours too: the first on top sits at 0 until a second puts them at
    // -125 and 125.
    CentreRow(holder, &holder == match.lockHolderLeft ? kTopRowPitch : kBottomRowPitch);
    return lock;
  };
  return match;
}

}  // namespace SnapOpen

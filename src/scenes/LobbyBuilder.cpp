#include "scenes/LobbyBuilder.h"

#include "app/BubbleButton.h"
#include "app/PopupManager.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/LockPalette.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Toggle.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/text/Text.h"
#include "scenes/LockBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

// Local to this screen. The ui namespace has a kInk as well, so only kWhite is imported from it;
// importing both would clash.
const Color kInk = Color::FromHex("#43386B");
const Color kPurple = Color::FromHex("#7A4CF0");
using ui::kWhite;

const Color kSeatLight = Color::FromHex("#C27A16");
const Color kSeatFigure = Color::FromHex("#8A4F05");

constexpr float kBubbleSize = 186.f;
constexpr float kBubbleSpacing = 192.f;
constexpr float kRowY = 150.f;
// Applied below the lock's root, so the lift grows and shrinks with the root's scale.
constexpr float kLockLift = .075f;  // world units of the lock

// One place: an amber face with an empty seat's figure that bobs while the place is
// empty and fades away to leave its glass rim round the small lock of the player who
// took it; the player's name sits under it.
engine::Toggle& BuildBubble(Node& holder, int index) {
  const float x = (static_cast<float>(index % 5) - 2.f) * kBubbleSpacing;
  const float y = index < 5 ? kRowY : -kRowY;
  Node& bubble = ui::Node(holder, "Lobby Bubble " + std::to_string(index + 1), ui::kCentre, {x, y},
                          {kBubbleSize, kBubbleSize});
  auto& toggle = bubble.AddComponent<engine::Toggle>();
  toggle.interactable = false;

  Node& face = ui::Node(bubble, "Face", ui::kCentre, {0.f, 0.f}, {kBubbleSize - 16.f, kBubbleSize - 16.f});
  ui::Panel(face, MultiplayerLobbyMenu::kEmptyFace).shape = engine::Image::Shape::Circle;

  // Glass over the face: a faint tint that stays as the lock's seat once the face is gone.
  Node& rim = ui::Node(face, "Rim", ui::kCentre, {0.f, 0.f}, {kBubbleSize, kBubbleSize});
  ui::Panel(rim, kPurple.WithAlpha(.1f)).shape = engine::Image::Shape::Circle;
  Node& edge = ui::Fill(rim, "Edge");
  auto& ring = ui::Panel(edge, kPurple.WithAlpha(.35f));
  ring.shape = engine::Image::Shape::Ring;
  ring.thickness = 6.f;
  Node& shine = ui::Node(rim, "Shine", ui::kCentre, {-44.f, 50.f}, {44.f, 26.f});
  shine.localEulerAngles.z = 38.f;
  ui::Panel(shine, kWhite.WithAlpha(.5f)).shape = engine::Image::Shape::Circle;

  Lock& lock = BuildLock(face, LockBuildOptions{.name = "Lobby Lock", .pressable = false, .acceptsKeys = false});
  lock.SetEnabled(false);
  LockAnimator& animator = *lock.animator;
  animator.isInGameLock = false;
  // The body up to the middle of the bubble, wherever the lock itself rests.
  animator.lockParent->localPosition.y = kLockLift;
  if (lock.goalVisual) lock.goalVisual->SetActive(false);
  if (animator.numText) animator.numText->text.clear();  // the name under the bubble says who it is
  Node& small = animator.node();
  small.AddComponent<engine::SortingGroup>();
  small.localPosition = MultiplayerLobbyMenu::kLockRest;
  small.localScale = glm::vec3(0.f);
  small.SetActive(false);

  // The empty seat: lit from above, a darker rim below, and the figure of the player to come.
  Node& seat = ui::Fill(face, "Empty Seat");
  Node& light = ui::Node(seat, "Light", ui::kCentre, {0.f, 9.f}, {kBubbleSize - 36.f, kBubbleSize - 36.f});
  ui::Panel(light, kSeatLight).shape = engine::Image::Shape::Circle;
  Node& head = ui::Node(seat, "Head", ui::kCentre, {0.f, 26.f}, {58.f, 58.f});
  ui::Panel(head, kSeatFigure).shape = engine::Image::Shape::Circle;
  Node& shoulders = ui::Node(seat, "Shoulders", ui::kCentre, {0.f, -38.f}, {100.f, 60.f});
  ui::Panel(shoulders, kSeatFigure).shape = engine::Image::Shape::Circle;

  // Under the face, bobbing with it and the lock.
  Node& name = ui::Node(face, "Seat Name", ui::kBottom, {0.f, -28.f}, {kBubbleSpacing - 6.f, 64.f});
  auto& label = ui::Label(name, "", 34.f, kInk);
  label.richText = false;  // a player's name is shown as typed
  label.wrap = true;
  label.autoSize = true;
  label.minFontSize = 24.f;
  label.verticalAlignment = engine::VerticalAlignment::Middle;
  return toggle;
}

engine::Text& Line(Node& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at, glm::vec2 size,
                   float fontSize, Color color) {
  Node& node = ui::Node(parent, name, anchor, at, size);
  return ui::Label(node, "", fontSize, color);
}

}  // namespace

MultiplayerLobbyMenu& BuildLobbyMenu(engine::Scene& scene, PopupManager& manager, std::vector<LockPalette> palettes) {
  Node& root = scene.CreateNode("Lobby Menu Canvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = kPopupCanvasOrder;
  Node& holder = ui::Fill(root, "Lobby Menu");
  auto& menu = holder.AddComponent<MultiplayerLobbyMenu>();

  // Over the whole window, letterbox bars included, taking every press meant for the menu below.
  Node& dim = ui::Fill(holder, "Lobby Dim");
  auto& dimImage = ui::Panel(dim, Color::FromHex("#140A33").WithAlpha(0.f));
  // An image at alpha 0 still catches presses while the canvas is enabled.
  dimImage.raycastTarget = true;
  dimImage.coversWindow = true;

  Node& panel = ui::Node(holder, "Lobby Panel", ui::kCentre, {0.f, MultiplayerLobbyMenu::kHiddenY}, {1010.f, 1240.f});
  // Presses on bare card stop here instead of reaching the dim behind it.
  BuildCardFace(panel, 60.f, .4f, 18.f).raycastTarget = true;

  Node& heading = ui::Node(panel, "Lobby Heading", ui::kTop, {0.f, -105.f}, {900.f, 100.f});
  auto& title = ui::Label(heading, "QUICK MATCH", 74.f, kPurple);
  title.characterSpacing = 6.f;
  engine::Text& info = Line(panel, "Lobby Info", ui::kTop, {0.f, -195.f}, {900.f, 70.f}, 52.f, kInk);
  info.characterSpacing = 4.f;

  Node& bubbles = ui::Node(panel, "Lobby Bubbles", ui::kCentre, {0.f, 70.f}, {980.f, 520.f});
  // Shares its anchor and position with the send-off text below, so the two would overlap if both
  // were shown. That one starts at scale 0.
  engine::Text& countdown =
      Line(panel, "Lobby Countdown", ui::kBottom, {0.f, 320.f}, {900.f, 90.f}, 64.f, kInk.WithAlpha(.85f));

  Node& letsGo = ui::Node(panel, "Lets Go Text", ui::kBottom, {0.f, 320.f}, {900.f, 150.f});
  auto& letsGoText = ui::Label(letsGo, "LET'S GO!", 132.f, Color::FromHex("#FF8A3D"));
  letsGoText.characterSpacing = 4.f;
  letsGoText.outline.enabled = true;
  letsGoText.outline.color = kWhite;
  letsGoText.outline.thickness = .06f;
  letsGoText.shadow.enabled = true;
  letsGo.localScale = glm::vec3(0.f);

  BubbleButton& leave = BuildBubbleButton(panel, "Lobby Leave Button", "LEAVE", ui::kBottom, {0.f, 130.f},
                                          {420.f, 120.f}, BubbleStyle::Pink());

  menu.canvas = &canvas;
  menu.closeButton = &leave;
  // Captures nothing, so the callback stays valid after this function returns.
  menu.lobbyBubbleObj = [](Node& parent, int index) -> engine::Toggle& { return BuildBubble(parent, index); };
  menu.lobbyBubbleHolder = &bubbles;
  menu.lobbyInfoText = &info;
  menu.lobbyCountdownText = &countdown;
  menu.lobbyPanel = &panel;
  menu.bgImage = &dimImage;
  menu.letsGoText = &letsGoText;
  menu.lockPalettes = std::move(palettes);
  canvas.SetEnabled(false);
  manager.lobbyMenu = &menu;
  return menu;
}

}  // namespace SnapOpen

#include "scenes/MenuBuilder.h"

#include <array>
#include <string>

#include "app/BubbleButton.h"
#include "app/GameModeMenu.h"
#include "app/HatPriceLabel.h"
#include "app/MenuAnimator.h"
#include "app/MenuInfoBubble.h"
#include "app/MenuManager.h"
#include "app/MenuUI.h"
#include "app/MenuVisualEvents.h"
#include "app/PlayerNameLabel.h"
#include "lock/GameMode.h"
#include "lock/Lock.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "scenes/LockBuilder.h"
#include "scenes/MultiplayerMenuBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

using engine::Color;

namespace {

constexpr int kMenuCanvasOrder = 0;
constexpr int kHeaderCanvasOrder = 30;  // over the game's screens (20): the counter stays in play
constexpr float kCameraSize = 0.38f;    // the game camera's, so the menu lock matches its look
constexpr float kUnitsPerWorld = 1920.f / (2.f * kCameraSize);
constexpr float kLockCanvasY = 390.f;
constexpr float kLockScale = 0.42f;

engine::Text& FillLabel(engine::Node& node, std::string text, float fontSize, Color color,
                        engine::HorizontalAlignment alignment = engine::HorizontalAlignment::Center) {
  auto& label = ui::Label(node, std::move(text), fontSize, color, alignment);
  label.size.reset();
  return label;
}

// A counter pill: icon on the left, amount on the right of it.
engine::Text& Counter(engine::Node& parent, std::string name, glm::vec2 anchor, glm::vec2 position,
                      engine::Node*& icon, bool star) {
  engine::Node& pill = ui::Node(parent, std::move(name), anchor, position, {300.f, 96.f});
  ui::Panel(pill, Color{0.f, 0.f, 0.f, .25f}, 48.f);
  icon = star ? &BuildStarIcon(pill, 100.f) : &BuildGemIcon(pill, 90.f);
  icon->rect.anchorMin = icon->rect.anchorMax = ui::kLeft;
  icon->rect.anchoredPosition = {30.f, 0.f};
  engine::Node& amount = ui::Node(pill, "Amount", ui::kCentre, {30.f, 0.f}, {220.f, 96.f});
  auto& text = FillLabel(amount, "0", 58.f, Color{});
  text.shadow.enabled = true;
  return text;
}

struct ModeCard {
  GameMode mode;
  float y;
  float height;
  BubbleStyle style;
};

// A mode button: [0] the label (title, with the level counter as its child), [1] the marker.
BubbleButton& BuildModeButton(engine::Node& parent, const ModeCard& card, MenuInfoBubble*& bubble) {
  const std::string name(GameModeName(card.mode));
  const glm::vec2 size{880.f, card.height};
  BubbleButton& button = BuildBubbleButton(parent, name + " Button", name, ui::kCentre, {0.f, card.y}, size, card.style);

  engine::Node& label = button.node().GetChild(0);
  // Text lays out in its node's own size, so the label gets a fixed one, inset from the ends.
  const glm::vec2 textSize{size.x - 110.f, size.y};
  label.rect.anchorMin = label.rect.anchorMax = ui::kCentre;
  label.rect.sizeDelta = textSize;
  auto& title = *label.GetComponent<engine::Text>();
  title.horizontalAlignment = engine::HorizontalAlignment::Left;
  title.fontSize = card.height * .42f;
  engine::Node& levelNode = ui::Node(label, "Level", ui::kCentre, {0.f, -2.f}, textSize);
  auto& level = FillLabel(levelNode, "LEVEL 1", card.height * .3f, Color{}, engine::HorizontalAlignment::Right);
  level.shadow = title.shadow;
  level.characterSpacing = 10.f;

  engine::Node& marker = ui::Node(button.node(), "Marker", {0.f, 1.f}, {200.f, 0.f}, {300.f, 64.f});
  auto& tag = ui::Panel(marker, Color::FromHex("#FF5E7E"), 32.f);
  tag.gradient = engine::Gradient::Vertical;
  tag.gradientColor = Color::FromHex("#FF9A6B");
  auto& markerText = FillLabel(ui::Fill(marker, "Text"), "LAST PLAYED", 36.f, Color{});
  markerText.characterSpacing = 4.f;
  marker.SetActive(false);

  bubble = &label.AddComponent<MenuInfoBubble>();
  bubble->titleText = &title;
  bubble->levelText = &level;
  return button;
}

LockAnimator& BuildMenuLock(engine::Scene& scene, engine::Node*& root, engine::Node*& lockObject) {
  engine::Node& cameraNode = scene.CreateNode("Menu Camera");
  auto& camera = cameraNode.AddComponent<engine::Camera>();
  camera.orthographicSize = kCameraSize;
  camera.backgroundColor = Color::FromHex("#2A1F63");

  root = &scene.CreateNode("Menu Lock");
  root->localScale = glm::vec3(kLockScale);
  root->localPosition.y = kLockCanvasY / kUnitsPerWorld;
  // At scale 1 when shown, so the way in and out of a game can pop it from and to 0.
  lockObject = &root->CreateChild("Menu Lock Object");
  Lock& lock =
      BuildLock(*lockObject, LockBuildOptions{.name = "Menu Lock Body", .pressable = false, .acceptsKeys = false});
  return *lock.animator;
}

}  // namespace

MainMenuParts BuildMainMenu(engine::Scene& scene, HatDatabase* hats) {
  engine::Node* lockRoot = nullptr;
  engine::Node* lockObject = nullptr;
  LockAnimator& lock = BuildMenuLock(scene, lockRoot, lockObject);

  // The header: its own canvas, shown over the game as well.
  engine::Node& headerCanvas = scene.CreateNode("Header Canvas");
  headerCanvas.AddComponent<engine::Canvas>().sortOrder = kHeaderCanvasOrder;
  engine::Node& header = ui::Node(headerCanvas, "Header", ui::kTop, {0.f, -100.f}, {1000.f, 120.f});
  engine::Node& counters = ui::Fill(header, "Counters");
  engine::Node* starIcon = nullptr;
  engine::Node* gemIcon = nullptr;
  engine::Text& starText = Counter(counters, "Star Counter", ui::kLeft, {170.f, 0.f}, starIcon, true);
  engine::Text& gemText = Counter(counters, "Gem Counter", ui::kCentre, {-20.f, 0.f}, gemIcon, false);
  BubbleButton& settings =
      BuildBubbleButton(header, "Settings Button", "II", {1.f, .5f}, {-70.f, 0.f}, {120.f, 120.f}, BubbleStyle::Orange());

  engine::Node& menuCanvas = scene.CreateNode("Main Menu Canvas");
  auto& canvas = menuCanvas.AddComponent<engine::Canvas>();
  canvas.sortOrder = kMenuCanvasOrder;
  auto& group = menuCanvas.AddComponent<engine::CanvasGroup>();
  engine::Node& scroll = ui::Fill(menuCanvas, "Scroll");
  scroll.AddComponent<MenuAnimator>();

  BubbleButton& video =
      BuildBubbleButton(scroll, "Daily Reward", "FREE", ui::kCentre, {-370.f, 470.f}, {230.f, 130.f}, BubbleStyle::Orange());
  BubbleButton& buyHat =
      BuildBubbleButton(scroll, "Buy Hat", "HAT", ui::kCentre, {370.f, 470.f}, {230.f, 130.f}, BubbleStyle::Purple());
  engine::Node& price = ui::Node(buyHat.node(), "Price", ui::kBottom, {0.f, -36.f}, {230.f, 50.f});
  auto& priceLabel = price.AddComponent<HatPriceLabel>();
  priceLabel.suffix = " STARS";
  priceLabel.label = &FillLabel(price, std::to_string(PlayerManager::RandomHatPrice()) + priceLabel.suffix, 34.f,
                                Color{1.f, 1.f, 1.f, .85f});
  BubbleButton& hatsButton =
      BuildBubbleButton(scroll, "Hats Button", "HATS", ui::kCentre, {-370.f, 280.f}, {230.f, 110.f}, BubbleStyle::Pink());
  BubbleButton& pass =
      BuildBubbleButton(scroll, "Pass Button", "PASS", ui::kCentre, {370.f, 280.f}, {230.f, 110.f}, BubbleStyle::Blue());

  const std::array<ModeCard, kGameModeCount> cards{{
      {GameMode::Classic, 60.f, 200.f, BubbleStyle::Green()},
      {GameMode::Shifty, -160.f, 165.f, BubbleStyle::Blue()},
      {GameMode::Memory, -345.f, 165.f, BubbleStyle::Pink()},
      {GameMode::Sequence, -715.f, 165.f, BubbleStyle::Purple()},
      {GameMode::Endless, -530.f, 165.f, BubbleStyle::Orange()},
  }};
  auto& modes = scroll.AddComponent<GameModeMenu>();
  for (const ModeCard& card : cards) {
    MenuInfoBubble* bubble = nullptr;
    modes.menuButtons.push_back(&BuildModeButton(scroll, card, bubble));
    modes.menuInfoBubbles.push_back(bubble);
  }
  // Sequence is not playable yet: its scene labels stay and it never takes a tap.
  modes.menuButtons[static_cast<int>(GameMode::Sequence)]->interactable = false;
  modes.menuInfoBubbles[static_cast<int>(GameMode::Sequence)]->levelText->text = "SOON";

  constexpr glm::vec2 kFooterSize{300.f, 90.f};
  BubbleButton& twitter =
      BuildBubbleButton(scroll, "Twitter Footer", "FOLLOW", ui::kBottom, {-350.f, 80.f}, kFooterSize, BubbleStyle::Blue());
  BubbleButton& name =
      BuildBubbleButton(scroll, "Name Button", "", ui::kBottom, {0.f, 80.f}, kFooterSize, BubbleStyle::Green());
  auto& nameLabel = name.node().AddComponent<PlayerNameLabel>();
  engine::Node& nameText = name.node().GetChild(0);
  // Text lays out in its node's own size: a fixed one, for long names to shrink into.
  nameText.rect.anchorMin = nameText.rect.anchorMax = ui::kCentre;
  nameText.rect.sizeDelta = kFooterSize - glm::vec2(50.f, 10.f);
  nameLabel.label = nameText.GetComponent<engine::Text>();
  nameLabel.label->autoSize = true;
  nameLabel.label->minFontSize = 20.f;
  BubbleButton& discord =
      BuildBubbleButton(scroll, "Discord Footer", "CHAT", ui::kBottom, {350.f, 80.f}, kFooterSize, BubbleStyle::Purple());

  // Last, so its card covers the rest of the menu.
  MultiplayerMenu& multiplayer = BuildMultiplayerMenu(scroll, {-370.f, 660.f});

  auto& menuUI = menuCanvas.AddComponent<MenuUI>();
  menuUI.multiplayerMenu = &multiplayer;
  menuUI.buyHatButton = &buyHat;
  menuUI.twitterFooter = &twitter;
  menuUI.discordFooter = &discord;
  menuUI.dailyReward = &video;
  menuUI.gameModeMenu = &modes;
  menuUI.hatDatabase = hats;

  menuCanvas.AddComponent<MenuVisualEvents>();
  auto& manager = menuCanvas.AddComponent<MenuManager>();
  manager.mainMenuCanvas = &canvas;
  manager.headerCanvas = &headerCanvas;
  manager.parentGroup = &group;
  manager.menuInfo = &menuUI;
  manager.scroll = &scroll;
  manager.starCounter = &counters.GetChild(0);
  manager.gemCounter = &counters.GetChild(1);
  manager.settingsButton = &settings.node();
  manager.menuLock = &lock;
  manager.menuLockRoot = lockRoot;

  return {manager, menuUI, *starIcon, *gemIcon, starText, gemText, settings, name, *lockObject, hatsButton, pass};
}

}  // namespace SnapOpen

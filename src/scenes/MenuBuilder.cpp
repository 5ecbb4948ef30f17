#include "scenes/MenuBuilder.h"

#include <array>
#include <functional>
#include <string>

#include "app/AssetsDir.h"
#include "app/BubbleButton.h"
#include "app/ButtonRow.h"
#include "app/GameModeMenu.h"
#include "app/HatPriceLabel.h"
#include "app/MenuAnimator.h"
#include "app/MenuInfoBubble.h"
#include "app/MenuManager.h"
#include "app/MenuUI.h"
#include "app/MenuVisualEvents.h"
#include "app/PlayerNameLabel.h"
#include "lock/GameMode.h"
#include "lock/GradientBackground.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "scenes/BackgroundBuilder.h"
#include "scenes/LockBuilder.h"
#include "scenes/LogoBuilder.h"
#include "scenes/MenuIcons.h"
#include "scenes/MultiplayerMenuBuilder.h"
#include "scenes/OfflineBadgeBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;

namespace {

constexpr int kMenuCanvasOrder = 0;
constexpr int kHeaderCanvasOrder = 30;  // over the game's screens (20): the counter stays in play
constexpr float kCameraSize = 0.38f;    // the game camera's, so the menu lock matches its look
constexpr float kUnitsPerWorld = 1920.f / (2.f * kCameraSize);
// Canvas units, y up from the centre: the logo under the header, the lock, the row of
// icon buttons, the mode cards, the footer (from the bottom edge).
constexpr float kLogoY = 720.f;
constexpr float kLogoLetterSize = 118.f;
constexpr float kLockCanvasY = 420.f;
constexpr float kLockScale = 0.31f;
constexpr float kIconRowY = 200.f;
constexpr float kIconSize = 140.f;
constexpr float kIconSpacing = 205.f;
constexpr float kIconLabelSize = 38.f;
constexpr float kFooterY = 175.f;
constexpr float kFooterIconSize = 104.f;
// Wide enough between the footer icons that a name at the length limit stays readable.
constexpr glm::vec2 kNameSize{500.f, 104.f};
constexpr float kNameMinFontSize = 28.f;
constexpr float kParticleSpeed = .6f;  // the menu is a calm place
// The header row, in the header's own space (1040 wide, left edge at 0): room on the
// left for a status badge, the two counters, the settings button on the right; the
// game's progress ring sits between them.
constexpr glm::vec2 kHeaderSize{1040.f, 120.f};
constexpr float kHeaderY = -95.f;
constexpr glm::vec2 kCounterSize{260.f, 96.f};
constexpr float kBadgeWidth = 172.f;  // the offline badge's, at the header's left end
constexpr float kStarCounterLeft = kBadgeWidth + 12.f;
constexpr float kGemCounterLeft = kStarCounterLeft + 275.f;
constexpr float kSettingsSize = 110.f;

engine::Text& FillLabel(engine::Node& node, std::string text, float fontSize, Color color,
                        engine::HorizontalAlignment alignment = engine::HorizontalAlignment::Center) {
  auto& label = ui::Label(node, std::move(text), fontSize, color, alignment);
  label.size.reset();
  return label;
}

// A counter pill: icon on the left, amount on the right of it, shrinking to fit.
engine::Text& Counter(engine::Node& parent, std::string name, float left, engine::Node*& icon, bool star) {
  engine::Node& pill = ui::Node(parent, std::move(name), ui::kLeft, {left + kCounterSize.x / 2.f, 0.f}, kCounterSize);
  ui::Panel(pill, Color{0.f, 0.f, 0.f, .25f}, kCounterSize.y / 2.f);
  icon = star ? &BuildStarIcon(pill, 96.f) : &BuildGemIcon(pill, 86.f);
  icon->rect.anchorMin = icon->rect.anchorMax = ui::kLeft;
  icon->rect.anchoredPosition = {28.f, 0.f};
  engine::Node& amount = ui::Node(pill, "Amount", ui::kCentre, {34.f, 0.f}, {kCounterSize.x - 110.f, kCounterSize.y});
  auto& text = ui::Label(amount, "0", 56.f, Color{});
  text.autoSize = true;
  text.minFontSize = 30.f;
  text.shadow.enabled = true;
  return text;
}

struct ModeCard {
  GameMode mode;
  float y;
  float height;
  BubbleStyle style;
  bool locked = false;  // shown, but not a mode to play yet
};

// A mode button: [0] the label (title, with the level counter as its child), [1] the
// marker; a locked one carries a padlock before its title.
BubbleButton& BuildModeButton(engine::Node& parent, const ModeCard& card, MenuInfoBubble*& bubble) {
  const std::string name(GameModeName(card.mode));
  const glm::vec2 size{880.f, card.height};
  BubbleButton& button =
      BuildBubbleButton(parent, name + " Button", ModeLabel(card.mode), ui::kCentre, {0.f, card.y}, size, card.style);

  engine::Node& label = button.node().GetChild(0);
  // Text lays out in its node's own size, so the label gets a fixed one, inset from the ends.
  const float glyph = card.locked ? 70.f : 0.f;
  const glm::vec2 textSize{size.x - 110.f - glyph, size.y};
  label.rect.anchorMin = label.rect.anchorMax = ui::kCentre;
  label.rect.anchoredPosition.x = glyph / 2.f;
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

  if (card.locked) {
    engine::Node& padlock = ui::Node(button.node(), "Padlock", ui::kLeft, {88.f, 4.f}, {200.f, 200.f});
    padlock.localScale = glm::vec3(card.height * .0032f);
    BuildLockEmblem(padlock, BubbleButton::kDisabledFace);
  }

  bubble = &label.AddComponent<MenuInfoBubble>();
  bubble->titleText = &title;
  bubble->levelText = &level;
  return button;
}

// A round bubble button with an icon drawn in code and its label underneath.
// `drawIcon` draws into the icon's node, `diameter` across.
BubbleButton& BuildIconButton(engine::Node& parent, std::string name, std::string label, glm::vec2 anchor,
                              glm::vec2 position, float diameter, const BubbleStyle& style,
                              const std::function<void(engine::Node&)>& drawIcon) {
  BubbleButton& button =
      BuildBubbleButton(parent, std::move(name), std::move(label), anchor, position, glm::vec2(diameter), style);
  engine::Node& caption = button.node().GetChild(0);
  caption.rect.anchorMin = caption.rect.anchorMax = ui::kBottom;
  caption.rect.pivot = {.5f, 1.f};
  caption.rect.anchoredPosition = {0.f, -14.f};
  caption.rect.sizeDelta = {diameter + 60.f, 52.f};
  auto& text = *caption.GetComponent<engine::Text>();
  text.fontSize = kIconLabelSize;
  text.characterSpacing = 3.f;
  text.autoSize = true;
  text.minFontSize = 24.f;
  drawIcon(ui::Node(button.node(), "Icon", ui::kCentre, {0.f, 4.f}, glm::vec2(diameter)));
  return button;
}

std::function<void(engine::Node&)> Icon(MenuIcon icon, float diameter, const BubbleStyle& style) {
  return [icon, diameter, accent = style.bottom](engine::Node& node) { BuildMenuIcon(node, icon, diameter * .78f, accent); };
}

// The game's name on one line above the lock.
void BuildMenuLogo(engine::Node& parent) {
  const float snap = LogoWordWidth("SNAP", kLogoLetterSize), open = LogoWordWidth("OPEN", kLogoLetterSize);
  const float gap = kLogoLetterSize * .3f;
  engine::Node& logo = ui::Node(parent, "Menu Logo", ui::kCentre, {0.f, kLogoY}, {snap + gap + open, kLogoLetterSize});
  const float left = -(snap + gap + open) / 2.f;
  BuildLogoWords(logo, {left + snap / 2.f, 0.f}, {left + snap + gap + open / 2.f, 0.f}, kLogoLetterSize);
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

// The game's first band behind the menu: its gradient and its particles, slowed to drift.
GradientBackground& BuildMenuBackground(engine::Scene& scene) {
  const Theme theme = Theme::Load(AssetsDir());
  const ThemeBand& band = theme.bands().front();
  GradientBackground& background = BuildBackdrop(scene, "Menu Background", band.gradient, {band.particles},
                                                 {0.f, kLockCanvasY / kUnitsPerWorld});
  background.node().GetChild(0).GetComponent<engine::ParticleSystem>()->simulationSpeed = kParticleSpeed;
  return background;
}

}  // namespace

MainMenuParts BuildMainMenu(engine::Scene& scene, HatDatabase* hats) {
  GradientBackground& background = BuildMenuBackground(scene);
  engine::Node* lockRoot = nullptr;
  engine::Node* lockObject = nullptr;
  LockAnimator& lock = BuildMenuLock(scene, lockRoot, lockObject);

  // The header: its own canvas, shown over the game as well.
  engine::Node& headerCanvas = scene.CreateNode("Header Canvas");
  headerCanvas.AddComponent<engine::Canvas>().sortOrder = kHeaderCanvasOrder;
  engine::Node& header = ui::Node(headerCanvas, "Header", ui::kTop, {0.f, kHeaderY}, kHeaderSize);
  // Across the window, whatever its shape: counters at its left edge, settings at its right.
  header.rect.anchorMin.x = 0.f;
  header.rect.anchorMax.x = 1.f;
  header.rect.sizeDelta.x = kHeaderSize.x - engine::Canvas::kReferenceSize.x;
  engine::Node& counters = ui::Fill(header, "Counters");
  engine::Node* starIcon = nullptr;
  engine::Node* gemIcon = nullptr;
  engine::Text& starText = Counter(counters, "Star Counter", kStarCounterLeft, starIcon, true);
  engine::Text& gemText = Counter(counters, "Gem Counter", kGemCounterLeft, gemIcon, false);
  const BubbleStyle settingsStyle = BubbleStyle::Orange();
  BubbleButton& settings = BuildBubbleButton(header, "Settings Button", "", {1.f, .5f}, {-kSettingsSize / 2.f, 0.f},
                                             glm::vec2(kSettingsSize), settingsStyle);
  // A cog, not a pause mark: it opens the settings, and pauses only a game.
  Icon(MenuIcon::Gear, kSettingsSize, settingsStyle)(ui::Node(settings.node(), "Icon", ui::kCentre, {0.f, 4.f}, glm::vec2(kSettingsSize)));
  BuildOfflineBadge(header, kBadgeWidth);

  engine::Node& menuCanvas = scene.CreateNode("Main Menu Canvas");
  auto& canvas = menuCanvas.AddComponent<engine::Canvas>();
  canvas.sortOrder = kMenuCanvasOrder;
  auto& group = menuCanvas.AddComponent<engine::CanvasGroup>();
  engine::Node& scroll = ui::Fill(menuCanvas, "Scroll");
  scroll.AddComponent<MenuAnimator>();
  BuildMenuLogo(scroll);

  // Under the lock: the free video, the random hat, the inventory, the pass and a match.
  engine::Node& row = ui::Node(scroll, "Menu Buttons Row", ui::kCentre, {0.f, kIconRowY}, {1000.f, kIconSize});
  row.AddComponent<ButtonRow>().spacing = kIconSpacing;
  const BubbleStyle videoStyle = BubbleStyle::Orange(), hatStyle = BubbleStyle::Purple();
  BubbleButton& video = BuildIconButton(row, "Daily Reward", "FREE", ui::kCentre, {0.f, 0.f}, kIconSize, videoStyle,
                                        Icon(MenuIcon::Video, kIconSize, videoStyle));
  BubbleButton& buyHat = BuildIconButton(row, "Buy Hat", "HAT", ui::kCentre, {0.f, 0.f}, kIconSize, hatStyle,
                                         Icon(MenuIcon::PartyHat, kIconSize, hatStyle));
  engine::Node& price = ui::Node(buyHat.node(), "Price", {1.f, 1.f}, {-6.f, -2.f}, {118.f, 46.f});
  ui::Panel(price, Color::FromHex("#2A1F63").WithAlpha(.85f), 23.f);
  engine::Node& priceStar = BuildStarIcon(price, 34.f);
  priceStar.rect.anchorMin = priceStar.rect.anchorMax = ui::kLeft;
  priceStar.rect.anchoredPosition = {24.f, 1.f};
  engine::Node& priceText = ui::Node(price, "Amount", ui::kCentre, {16.f, 1.f}, {76.f, 46.f});
  auto& priceLabel = price.AddComponent<HatPriceLabel>();
  priceLabel.label = &ui::Label(priceText, std::to_string(PlayerManager::RandomHatPrice()), 30.f, Color{});
  priceLabel.label->autoSize = true;
  priceLabel.label->minFontSize = 18.f;
  // The answer to a press without the stars: a tag of its own over the button, two lines
  // at a readable size, not squeezed into the price's little pill.
  engine::Node& note = ui::Node(buyHat.node(), "Not Enough Stars", ui::kTop, {0.f, 12.f}, {210.f, 92.f});
  ui::Panel(note, Color::FromHex("#2A1F63"), 30.f);
  engine::Node& noteText = ui::Node(note, "Text", ui::kCentre, {0.f, 0.f}, {190.f, 84.f});
  priceLabel.note = &ui::Label(noteText, "", 30.f, ui::kWhite);
  priceLabel.note->wrap = true;
  priceLabel.note->autoSize = true;
  priceLabel.note->minFontSize = 24.f;
  priceLabel.noteTag = &note;
  note.SetActive(false);
  const BubbleStyle hatsStyle = BubbleStyle::Pink(), passStyle = BubbleStyle::Blue();
  BubbleButton& hatsButton = BuildIconButton(row, "Hats Button", "HATS", ui::kCentre, {0.f, 0.f}, kIconSize, hatsStyle,
                                             Icon(MenuIcon::TopHat, kIconSize, hatsStyle));
  BubbleButton& pass = BuildIconButton(row, "Pass Button", "PASS", ui::kCentre, {0.f, 0.f}, kIconSize, passStyle,
                                       Icon(MenuIcon::Crown, kIconSize, passStyle));
  const BubbleStyle battleStyle = BubbleStyle::Green();
  BubbleButton& battle = BuildIconButton(row, "Battle Button", "BATTLE", ui::kCentre, {0.f, 0.f}, kIconSize,
                                         battleStyle, Icon(MenuIcon::Battle, kIconSize, battleStyle));

  const std::array<ModeCard, kGameModeCount> cards{{
      {GameMode::Classic, -60.f, 160.f, BubbleStyle::Green()},
      {GameMode::Shifty, -222.f, 135.f, BubbleStyle::Blue()},
      {GameMode::Memory, -372.f, 135.f, BubbleStyle::Pink()},
      {GameMode::Sequence, -655.f, 100.f, BubbleStyle::Purple(), true},
      {GameMode::Endless, -522.f, 135.f, BubbleStyle::Orange()},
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

  const BubbleStyle followStyle = BubbleStyle::Blue(), chatStyle = BubbleStyle::Purple();
  BubbleButton& twitter = BuildIconButton(scroll, "Twitter Footer", "FOLLOW", ui::kBottom, {-380.f, kFooterY},
                                          kFooterIconSize, followStyle, Icon(MenuIcon::FollowPlus, kFooterIconSize, followStyle));
  BubbleButton& name =
      BuildBubbleButton(scroll, "Name Button", "", ui::kBottom, {0.f, kFooterY}, kNameSize, BubbleStyle::Green());
  auto& nameLabel = name.node().AddComponent<PlayerNameLabel>();
  engine::Node& nameText = name.node().GetChild(0);
  // Text lays out in its node's own size: a fixed one, for long names to shrink into.
  nameText.rect.anchorMin = nameText.rect.anchorMax = ui::kCentre;
  nameText.rect.sizeDelta = kNameSize - glm::vec2(40.f, 10.f);
  nameLabel.label = nameText.GetComponent<engine::Text>();
  nameLabel.label->autoSize = true;
  nameLabel.label->minFontSize = kNameMinFontSize;
  nameLabel.label->characterSpacing = 0.f;  // a long name needs the room more than the air
  BubbleButton& discord = BuildIconButton(scroll, "Discord Footer", "CHAT", ui::kBottom, {380.f, kFooterY},
                                          kFooterIconSize, chatStyle, Icon(MenuIcon::Chat, kFooterIconSize, chatStyle));

  // Last, so its card covers the rest of the menu.
  MultiplayerMenu& multiplayer = BuildMultiplayerMenu(scroll, battle);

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
  manager.background = &background;

  return {manager, menuUI, *starIcon, *gemIcon, starText, gemText, settings, name, *lockObject, hatsButton, pass};
}

}  // namespace SnapOpen

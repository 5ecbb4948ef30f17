/*
 * Builds the hat screens out of UI nodes: the reveal of a new hat, the inventory, the pass and the
 * window that sells a lock. The Build functions lay out nodes and write their addresses into the
 * public fields of the component that will run the screen. Creation order matters, as later
 * siblings draw over earlier ones and take taps first. Lists start without cells; the menus get a
 * function that builds one when asked. The buy window has to be built before the pass, which keeps
 * its address, and the hat database is held by pointer and must outlive the screens.
 */
#include "scenes/HatScreensBuilder.h"

#include <array>
#include <string>

#include "app/BubbleButton.h"
#include "app/OnClickButton.h"
#include "hats/BattleLockItem.h"
#include "hats/BattlePassMenu.h"
#include "hats/BuyLockMenu.h"
#include "hats/EquipHatHolder.h"
#include "hats/EquipHatMenu.h"
#include "hats/HatMenu.h"
#include "hats/HatPopUp.h"
#include "hats/HatUIItem.h"
#include "hats/HatUiManager.h"
#include "hats/PrizeLock.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
#include "platform/input/ScrollRect.h"
#include "platform/input/Toggle.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/text/Text.h"
#include "scenes/LockBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;
using engine::ShapeRenderer;

namespace {

using ui::kWhite;
using ui::kInk;
const Color kMuted = Color::FromHex("#7D76A8");
const Color kNight = Color::FromHex("#21184F");
const Color kDusk = Color::FromHex("#3A2B86");
const Color kPink = Color::FromHex("#FF5C8A");
const Color kMint = Color::FromHex("#3DD6A8");
const Color kGold = Color::FromHex("#FFC93C");
// Canvas units from the window's top: the inventory's list starts under its band (drawn
// over it, 820 tall); the pass's band is as tall as its list is inset.
constexpr float kInventoryListTop = 810.f;
constexpr float kPassBand = 440.f;

struct PrizeColors {
  Color bottom, top, shackle;
};
// Any number but 0 and 1, negative ones included, falls to the gold set, so an unexpected lock
// number still draws.
PrizeColors PrizeColorsOf(int lockNum) {
  switch (lockNum) {
    case 0: return {Color::FromHex("#5B34D6"), Color::FromHex("#A889FF"), Color::FromHex("#D9D3EE")};
    case 1: return {Color::FromHex("#D42F73"), Color::FromHex("#FF8DB5"), Color::FromHex("#E6DDE9")};
    default: return {Color::FromHex("#E68A00"), Color::FromHex("#FFE27A"), Color::FromHex("#FFF2C2")};
  }
}

engine::Node& CanvasNode(engine::Scene& scene, std::string name, int sortOrder) {
  Node& node = scene.CreateNode(std::move(name));
  node.AddComponent<engine::Canvas>().sortOrder = sortOrder;
  return node;
}

engine::Text& FitLabel(Node& node, std::string text, float size, Color color,
                       engine::HorizontalAlignment alignment = engine::HorizontalAlignment::Center) {
  auto& label = ui::Label(node, std::move(text), size, color, alignment);
  label.size.reset();
  return label;
}

engine::Image& Backdrop(Node& node) {
  auto& image = ui::Panel(node, kNight);
  image.gradient = engine::Gradient::Vertical;
  image.gradientColor = kDusk;
  image.raycastTarget = true;
  image.coversWindow = true;
  return image;
}

engine::Image& Card(Node& node, float radius) {
  auto& face = ui::Panel(node, Color::FromHex("#F3EEFF"), radius);
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = kWhite;
  face.raycastTarget = true;
  return face;
}

// A holder for a hat icon; the icon keeps its own layering under the canvas.
Node& IconHolder(Node& parent, std::string name, glm::vec2 position, float scale) {
  // The 10 by 10 box only marks the spot; the icon's size comes from the scale, 640 in an
  // inventory cell and 560 in a tier cell. A scale of 0 builds the holder invisible, as the equip
  // card and the buy window do.
  Node& holder = ui::Node(parent, std::move(name), ui::kCentre, position, {10.f, 10.f});
  holder.localScale = glm::vec3(scale);
  holder.AddComponent<engine::SortingGroup>();
  return holder;
}

engine::ParticleSystem& Confetti(Node& parent, float speed) {
  Node& burst = parent.CreateChild("Burst");
  auto& particles = burst.AddComponent<engine::ParticleSystem>();
  particles.particleShape = engine::ParticleSystem::ParticleShape::Confetti;
  // Seventy pieces in one burst at the start. Speeds and sizes are in the parent's units: against
  // a gravity of 1500, a piece thrown straight up at 1400 peaks after about 0.93 s, some 650 units
  // up. Pieces live 0.7 to 1.3 s, so the longer-lived ones are seen falling again.
  particles.bursts = {{0.f, 70}};
  particles.lifetime = {0.7f, 1.3f};
  particles.startSpeed = {speed * 0.5f, speed};
  particles.startSize = {14.f, 28.f};
  particles.gravity = {0.f, -1500.f};
  particles.startColors = {kGold, kPink, kMint, Color::FromHex("#5AA9FF"), kWhite};
  return particles;
}

// The band at the top of a full screen, drawn over the list scrolled up under it.
Node& TopBand(Node& panel, float height, float blend) {
  Node& band = ui::Node(panel, "Top Band", ui::kTop, {0.f, 0.f}, {1080.f, height});
  // Across the window's width, so a wide window shows no box with edges.
  band.rect.anchorMin.x = 0.f;
  band.rect.anchorMax.x = 1.f;
  // sizeDelta is added to the span between the anchors. With the anchors at both sides, the 1080
  // given above would make the band 1080 wider than the window; 0 makes it exactly as wide.
  band.rect.sizeDelta.x = 0.f;
  band.rect.pivot = {0.5f, 1.f};
  auto& face = ui::Panel(band, kNight);
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = Color::Lerp(kNight, kDusk, blend);
  // Stops taps on the band from reaching the cells scrolled under it.
  face.raycastTarget = true;
  return band;
}

// Makes `view` a vertical scroll view (it catches drags anywhere on it) and returns its
// content, laid from the top down.
Node& VerticalList(Node& view, glm::vec2 contentAt, engine::ScrollRect*& scroll) {
  ui::Panel(view, Color{0.f, 0.f, 0.f, 0.f}).raycastTarget = true;
  scroll = &view.AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  scroll->cullOutside = true;
  Node& content = ui::Node(view, "Content", ui::kTop, contentAt, {1080.f, 0.f});
  // Pinned at its top edge, so the content, which starts with no height, grows downwards and its
  // first row stays put.
  content.rect.pivot = {0.5f, 1.f};
  scroll->content = &content;
  return content;
}

// The equip card on a canvas of its own: rays, the hat large, its name, rarity and
// description, and the equip and close buttons, named after `screen`.
EquipHatMenu& BuildEquipCard(engine::Scene& scene, const std::string& screen, LockAnimator* lock, bool dim) {
  Node& cardCanvas = CanvasNode(scene, screen + " Card Canvas", kHatCardCanvasOrder);
  auto& canvas = *cardCanvas.GetComponent<engine::Canvas>();
  Node& cardNode = ui::Fill(cardCanvas, screen + " Equip Card");
  auto& card = cardNode.AddComponent<EquipHatMenu>();
  card.canvas = &canvas;
  card.playerCurrentLock = lock;
  // The inventory asks for the veil because its card opens straight over the hat grid. The reveal
  // does not: its own canvas already lays a dim over the window behind the card.
  if (dim) {
    auto& veil = ui::Panel(ui::Fill(cardNode, "Dim"), Color{0.06f, 0.03f, 0.16f, 0.7f});
    veil.raycastTarget = true;
    veil.coversWindow = true;
  }

  // Made before the panel, so the panel and the hat draw over the rays.
  Node& rays = ui::Node(cardNode, "God Rays", ui::kCentre, {0.f, 300.f}, {100.f, 100.f});
  auto& rayShape = rays.AddComponent<ShapeRenderer>();
  rayShape.shape = ShapeRenderer::Star{14, 70.f, 16.f};
  rayShape.color = Color::FromHex("#FFD86B").WithAlpha(0.42f);
  card.godraySpin = &rays;

  Node& panel = ui::Node(cardNode, "Hat Panel", ui::kCentre, {0.f, EquipHatMenu::kPanelY}, {780.f, 940.f});
  Card(panel, 60.f);
  card.hatPanel = &panel;
  Node& meshScale = ui::Node(panel, "Hat Mesh Scale", ui::kTop, {0.f, -20.f}, {10.f, 10.f});
  // The card's hat is authored at 0.6 of the icon's size, so its full scale fits the card.
  meshScale.localScale = glm::vec3(0.6f);
  card.equipMesh = &IconHolder(meshScale, "Hat Mesh", {0.f, 0.f}, 0.f);
  card.nameText = &FitLabel(ui::Node(panel, "Name", ui::kCentre, {0.f, 130.f}, {700.f, 110.f}), "", 76.f, kInk);
  Node& rarity = ui::Node(panel, "Rarity", ui::kCentre, {0.f, 50.f}, {400.f, 64.f});
  ui::Panel(rarity, kMuted.WithAlpha(0.16f), 32.f);
  card.rarityText = &FitLabel(ui::Fill(rarity, "Text"), "", 40.f, kMuted);
  card.rarityText->characterSpacing = 8.f;
  card.descriptionText =
      &FitLabel(ui::Node(panel, "Description", ui::kCentre, {0.f, -110.f}, {660.f, 220.f}), "", 38.f,
                kInk.WithAlpha(0.8f));
  card.descriptionText->wrap = true;
  card.equipButton = &BuildBubbleButton(panel, screen + " Equip Button", "EQUIP", ui::kBottom, {0.f, 120.f},
                                        {440.f, 130.f}, BubbleStyle::Green());
  card.closeButton = &BuildCloseButton(panel, screen + " Card Close Button", {1.f, 1.f}, {-30.f, -30.f});
  // Hidden by switching off the canvas, not the node, so the card's components stay active while
  // it is out of sight.
  canvas.SetEnabled(false);
  return card;
}

}  // namespace

engine::Node& BuildPrizeLock(engine::Node& parent, int lockNum) {
  const PrizeColors colors = PrizeColorsOf(lockNum);
  Node& root = ui::Node(parent, "Prize Lock " + std::to_string(lockNum), ui::kCentre, {0.f, 0.f}, {420.f, 520.f});
  root.AddComponent<engine::Animator>();
  auto& prize = root.AddComponent<PrizeLock>();

  // Laid before the body, which therefore covers the lower ends of the legs. In the lock's units a
  // leg runs from y 115 down to 5, while the body's top edge is at 75, so 70 units are tucked
  // behind it and the shackle can rise a little without showing a gap.
  Node& shackle = ui::Node(root, "Shackle", ui::kCentre, {0.f, 110.f}, {300.f, 260.f});
  auto& arc = shackle.AddComponent<ShapeRenderer>();
  arc.shape = ShapeRenderer::Arc{125.f, 46.f, 0.f, 180.f, false};
  arc.color = colors.shackle;
  arc.gradient = engine::Gradient::Vertical;
  arc.gradientColor = kWhite;
  // The legs continue the arc: its outer radius is 125 and its band 46 thick, so the middle of the
  // band is at 125 - 23 = 102, and the legs are 46 wide too. They reach 5 units above the arc's
  // ends, which hides the seam.
  for (float x : {-102.f, 102.f}) {
    auto& leg = shackle.AddComponent<ShapeRenderer>();
    leg.shape = ShapeRenderer::RoundedRect{{46.f, 110.f}, 6.f};
    leg.offset = {x, -50.f};
    leg.color = colors.shackle;
  }
  prize.shackle = &shackle;

  Node& body = ui::Node(root, "Body", ui::kCentre, {0.f, -90.f}, {400.f, 330.f});
  auto& shadow = body.AddComponent<ShapeRenderer>();
  shadow.shape = ShapeRenderer::RoundedRect{{400.f, 330.f}, 70.f};
  // Same shape as the face but 16 lower and added first, so only a dark lip shows under the body.
  shadow.offset = {0.f, -16.f};
  shadow.color = colors.bottom * Color{0.7f, 0.7f, 0.75f, 1.f};
  auto& face = body.AddComponent<ShapeRenderer>();
  face.shape = ShapeRenderer::RoundedRect{{400.f, 330.f}, 70.f};
  face.color = colors.bottom;
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = colors.top;
  auto& shine = body.AddComponent<ShapeRenderer>();
  shine.shape = ShapeRenderer::RoundedRect{{330.f, 40.f}, 20.f};
  shine.offset = {0.f, 120.f};
  shine.color = kWhite.WithAlpha(0.28f);
  auto& star = body.AddComponent<ShapeRenderer>();
  star.shape = ShapeRenderer::Star{5, 78.f, 34.f};
  star.offset = {0.f, 10.f};
  star.color = kWhite.WithAlpha(0.95f);
  // One pip more than the lock number, at most three. The offset centres the row: lock 1 gets pips
  // at -20 and 20, lock 2 at -40, 0 and 40. The min matches the cap of three, so lock 5 still
  // draws the centred row of lock 2.
  for (int i = 0; i < lockNum + 1 && i < 3; ++i) {
    auto& pip = body.AddComponent<ShapeRenderer>();
    pip.shape = ShapeRenderer::Circle{14.f};
    pip.offset = {(static_cast<float>(i) - static_cast<float>(std::min(lockNum, 2)) / 2.f) * 40.f, -110.f};
    pip.color = kWhite.WithAlpha(0.85f);
  }
  prize.body = &body;
  prize.burst = &Confetti(root, 1400.f);
  return root;
}

HatRevealParts BuildHatReveal(engine::Scene& scene, bool menu, LockAnimator* lock) {
  Node& root = CanvasNode(scene, menu ? "Hat Reveal Canvas" : "Game Hat Reveal Canvas", kHatRevealCanvasOrder);
  auto& group = root.AddComponent<engine::CanvasGroup>();
  group.alpha = 0.f;
  auto& popUp = root.AddComponent<HatPopUp>();
  popUp.canvasGroup = &group;
  popUp.inMenuScene = menu;
  // The dim hangs from the root and not from the body, so it keeps covering the window whatever
  // the body's scale.
  auto& dim = ui::Panel(ui::Fill(root, "Dim"), Color{0.06f, 0.03f, 0.16f, 0.82f});
  dim.raycastTarget = true;
  dim.coversWindow = true;

  Node& body = ui::Node(root, "Body", ui::kCentre, {0.f, -200.f}, {1080.f, 1400.f});
  popUp.parentObj = &body;
  // The menu's body is authored small: it is scaled up 2300 times when it opens there.
  Node& units = ui::Fill(body, "Body Units");
  // In the menu the two scales cancel out (1/2300 times 2300 is 1), so the positions below are
  // canvas units in both scenes once the body is open.
  units.localScale = glm::vec3(menu ? 1.f / HatPopUp::kMenuBodyScale : 1.f);

  Node& title = ui::Node(units, "Title", ui::kCentre, {0.f, 620.f}, {1000.f, 160.f});
  auto& titleText = FitLabel(title, "NEW HAT!", 110.f, kWhite);
  titleText.shadow.enabled = true;
  Node& lockParent = ui::Node(units, "Lock Parent", ui::kCentre, {0.f, 180.f}, {420.f, 520.f});
  popUp.lockParent = &lockParent;
  // One builder per lock type, with the list index as the type, which is captured by value because
  // the functions outlive the loop. The written return type is needed: a deduced one would drop
  // the reference and try to return a copy of the node.
  for (int type = 0; type < 3; ++type)
    popUp.unlockLocks.push_back([type](Node& parent) -> Node& { return BuildPrizeLock(parent, type); });
  popUp.unlockLocks.front()(lockParent);

  // An invisible target of 560 by 620 laid over the 420 by 520 lock, so a tap slightly beside the
  // lock still counts.
  Node& open = ui::Node(units, "Open Button", ui::kCentre, {0.f, 180.f}, {560.f, 620.f});
  auto& target = ui::Panel(open, Color{0.f, 0.f, 0.f, 0.f});
  target.raycastTarget = true;
  popUp.openButton = &open.AddComponent<engine::Button>();

  Node& prompt = ui::Node(units, "Continue", ui::kCentre, {0.f, -260.f}, {560.f, 120.f});
  ui::Panel(prompt, kWhite.WithAlpha(0.16f), 60.f);
  FitLabel(ui::Fill(prompt, "Text"), "TAP TO OPEN", 58.f, kWhite).characterSpacing = 6.f;
  popUp.continueButton = &prompt;

  // The equip card that rises after the reveal, on a canvas of its own above it.
  EquipHatMenu& card = BuildEquipCard(scene, menu ? "Reveal" : "Game Reveal", lock, false);
  card.prizeLockScreen = &popUp;
  popUp.equipHatCard = &card;

  // Comes last, after the fields are wired. This switches off the pop-up and its dim only; the
  // card is on a canvas that is not a child of this root and is hidden by its own switched-off
  // canvas.
  root.SetActive(false);
  return {popUp, card};
}

namespace {

HatUIItem& BuildHatCell(Node& parent, const std::array<engine::MaterialRef, 2>& looks) {
  Node& cell = ui::Node(parent, "Hat Cell", ui::kTop, {0.f, 0.f}, {296.f, 350.f});
  Card(cell, 40.f);
  cell.AddComponent<engine::Toggle>();
  cell.AddComponent<OnClickButton>();
  auto& item = cell.AddComponent<HatUIItem>();
  item.toggle = cell.GetComponent<engine::Toggle>();
  // The cell's two looks: the first is empty, the second is the dark tint made in
  // BuildHatInventory. The material is shared, so changing it changes the cells that use it.
  item.materials = looks;

  Node& halo = ui::Node(cell, "Halo", ui::kCentre, {0.f, 45.f}, {220.f, 220.f});
  auto& haloFace = ui::Panel(halo, Color::FromHex("#E9E3FA"));
  haloFace.shape = engine::Image::Shape::Circle;
  item.meshFilter = &IconHolder(cell, "Icon", {0.f, 40.f}, 640.f);
  Node& band = ui::Node(cell, "Name Band", ui::kBottom, {0.f, 48.f}, {268.f, 76.f});
  auto& bandFace = ui::Panel(band, kWhite, 38.f);
  // The name band and the round tag go into one list, so a single colour can be given to both;
  // white is only their starting value.
  item.colorImages.push_back(&bandFace);
  item.nameText = &FitLabel(ui::Fill(band, "Name"), "", 36.f, kWhite);
  item.nameText->shadow.enabled = true;
  Node& tag = ui::Node(cell, "Tag", {0.f, 1.f}, {46.f, -46.f}, {58.f, 58.f});
  auto& tagFace = ui::Panel(tag, kWhite);
  tagFace.shape = engine::Image::Shape::Circle;
  item.colorImages.push_back(&tagFace);
  item.tagText = &FitLabel(ui::Fill(tag, "Letter"), "", 34.f, kWhite);
  return item;
}

}  // namespace

HatMenu& BuildHatInventory(engine::Scene& scene, HatDatabase* hats) {
  Node& root = CanvasNode(scene, "Hat Inventory Canvas", kHatScreenCanvasOrder);
  auto& group = root.AddComponent<engine::CanvasGroup>();
  // The menu and the tab manager live on a node apart from the canvas, so switching the canvas
  // node off leaves them active.
  Node& managerNode = scene.CreateNode("Hat Menu");
  auto& menu = managerNode.AddComponent<HatMenu>();
  menu.hatDatabase = hats;
  menu.canvas = &root;
  menu.canvasGroup = &group;

  Node& panel = ui::Fill(root, "Panel");
  menu.parent = &panel;
  Backdrop(ui::Fill(panel, "Backdrop"));

  // The tabs' panels first: the band above is drawn over cells scrolled up under it.
  // From under the band to the window's bottom edge, however tall the window is.
  Node& panels = ui::Node(panel, "Panels", ui::kCentre, {0.f, -kInventoryListTop / 2.f}, {1080.f, -kInventoryListTop});
  // With the anchors at both ends the height is the window's less 810, and the centre is moved
  // down by half of that, 405. In a window 1920 tall the panels are 1110 high and run from 810
  // under the top to the very bottom.
  panels.rect.anchorMin.y = 0.f;
  panels.rect.anchorMax.y = 1.f;
  auto& tabs = managerNode.AddComponent<HatUiManager>();
  auto locked = std::make_shared<engine::Material>();
  locked->SetColor("_Tint", Color{0.2f, 0.17f, 0.38f, 1.f});
  const std::array<engine::MaterialRef, 2> looks{nullptr, locked};
  // Kept by the menu and called after this function may have returned, so it holds its own copy of
  // the looks.
  menu.templateHatItem = [looks](Node& parent) -> HatUIItem& { return BuildHatCell(parent, looks); };
  // Index 0 is basic, 1 rare and 2 gold in these arrays, in menu.menus, in the labels and in the
  // click handlers below; a change of order has to be made in them all.
  const std::array<Color, 3> colors{HatUiManager::kBasicColor, HatUiManager::kRareColor, HatUiManager::kGoldColor};
  const std::array<const char*, 3> names{"Basic Hats", "Rare Hats", "Gold Hats"};
  std::array<Node*, 3> tabPanels{};
  for (std::size_t r = 0; r < 3; ++r) {
    Node& tabPanel = ui::Node(panels, names[r], ui::kTop, {0.f, HatUiManager::kShownY}, {1080.f, 0.f});
    tabPanel.rect.anchorMin.y = 0.f;
    tabPanel.rect.pivot = {0.5f, 1.f};
    tabPanel.AddComponent<engine::CanvasGroup>();
    VerticalList(tabPanel, {0.f, 0.f}, menu.menus[r].scroll);
    tabPanels[r] = &tabPanel;
    menu.menus[r].color = colors[r];
  }
  tabs.basicHatsPanel = tabPanels[0];
  tabs.rareHatsPanel = tabPanels[1];
  tabs.goldHatsPanel = tabPanels[2];

  // The band: lock, current hat, tabs and the close button.
  Node& band = TopBand(panel, 820.f, 0.45f);

  // A sideways scroll with nothing visible in it: the position of its content gives the menu a
  // measure of the drag. It overlaps the POP and close buttons, so it is made before them and
  // leaves them their taps.
  Node& strip = ui::Node(band, "Lock Rotate Scroll", ui::kTop, {0.f, -300.f}, {1080.f, 520.f});
  auto& stripCatcher = ui::Panel(strip, Color{0.f, 0.f, 0.f, 0.f});
  stripCatcher.raycastTarget = true;
  auto& stripScroll = strip.AddComponent<engine::ScrollRect>();
  stripScroll.vertical = false;
  stripScroll.movementType = engine::ScrollRect::MovementType::Unrestricted;
  Node& stripContent = ui::Node(strip, "Lock Rotate Content", ui::kCentre, {0.f, 0.f}, {1080.f, 520.f});
  stripScroll.content = &stripContent;
  menu.lockRotateScrollView = &stripContent;

  Node& stage = ui::Node(band, "Inventory Lock Stage", ui::kTop, {0.f, -430.f}, {10.f, 10.f});
  stage.localScale = glm::vec3(0.36f);
  stage.AddComponent<engine::SortingGroup>();
  // A full game lock used as a display: it takes neither presses nor keys, and the Lock component
  // is switched off below. What moves it is its animator, which the menu, the POP button and the
  // equip card are given.
  Lock& lock = BuildLock(stage, LockBuildOptions{.name = "Inventory Lock", .pressable = false, .acceptsKeys = false});
  lock.animator->isInGameLock = false;
  lock.animator->lockParent->localScale = glm::vec3(HatMenu::kLockScale);
  lock.SetEnabled(false);
  menu.playerCurrentLock = lock.animator;

  BubbleButton& play =
      BuildBubbleButton(band, "Lock Play Button", "POP", ui::kTop, {300.f, -470.f}, {150.f, 110.f}, BubbleStyle::Orange());
  // Captures the animator's pointer and not the local reference to the lock, which is gone by the
  // time the button is pressed.
  play.onClick.AddListener([animator = lock.animator] { animator->AnimateLockOpening(); });
  menu.lockPlayButton = &play.node();

  Node& header = ui::Node(band, "Current Hat Header", ui::kTop, {0.f, -615.f}, {900.f, 130.f});
  auto& headerText = FitLabel(header, "", 60.f, kWhite);
  headerText.shadow.enabled = true;
  menu.header = &header;
  menu.currentHatDisplayText = &headerText;

  Node& tabRow = ui::Node(band, "Tabs", ui::kBottom, {0.f, 70.f}, {1000.f, 110.f});
  // Starts under BASIC: tab r sits at (r - 1) * 330, so -330, 0 and 330, with gaps of 20 between
  // tabs 310 wide. It comes before the buttons so their labels draw on top of it, and the first
  // label starts in its rarity colour to match.
  Node& highlight = ui::Node(tabRow, "Tab Highlight", ui::kCentre, {-330.f, 0.f}, {310.f, 110.f});
  ui::Panel(highlight, kWhite, 55.f);
  tabs.backRoundedButton = &highlight;
  const std::array<const char*, 3> labels{"BASIC", "RARE", "GOLD"};
  std::array<engine::Text*, 3> tabTexts{};
  for (std::size_t r = 0; r < 3; ++r) {
    const float x = (static_cast<float>(r) - 1.f) * 330.f;
    Node& button = ui::Node(tabRow, std::string(labels[r]) + " Tab", ui::kCentre, {x, 0.f}, {310.f, 110.f});
    ui::Panel(button, Color{0.f, 0.f, 0.f, 0.f}).raycastTarget = true;
    auto& tabButton = button.AddComponent<engine::Button>();
    Node& text = ui::Node(button, "Text", ui::kCentre, {0.f, 14.f}, {300.f, 60.f});
    tabTexts[r] = &FitLabel(text, labels[r], 46.f, r == 0 ? colors[0] : HatUiManager::kIdleColor);
    tabTexts[r]->characterSpacing = 6.f;
    Node& count = ui::Node(button, "Count", ui::kCentre, {0.f, -28.f}, {300.f, 40.f});
    menu.menus[r].collectionText = &FitLabel(count, "0/0", 30.f, kMuted);
    if (r == 0) tabButton.onClick.AddListener(&tabs, &HatUiManager::ShowBasicHats);
    if (r == 1) tabButton.onClick.AddListener(&tabs, &HatUiManager::ShowRareHats);
    if (r == 2) tabButton.onClick.AddListener(&tabs, &HatUiManager::ShowGoldHats);
  }
  tabs.basicButtonText = tabTexts[0];
  tabs.rareButtonText = tabTexts[1];
  tabs.goldButtonText = tabTexts[2];

  Node& title = ui::Node(band, "Title", ui::kTop, {-230.f, -90.f}, {500.f, 100.f});
  FitLabel(title, "MY HATS", 64.f, kWhite, engine::HorizontalAlignment::Left).shadow.enabled = true;
  menu.closeButton = &BuildCloseButton(band, "Inventory Close Button", {1.f, 1.f}, {-80.f, -90.f});

  // The inventory's own equip card.
  EquipHatMenu& card = BuildEquipCard(scene, "Inventory", lock.animator, true);
  card.header = &header;
  card.currentHatHeader = &headerText;
  engine::Node& cardNode = card.node();

  // Works only after the VerticalList calls above, which set each scroll and its content. The
  // three lists point to the same card.
  for (std::size_t r = 0; r < 3; ++r) menu.menus[r].scroll->content->AddComponent<EquipHatHolder>().equipHatHolder = &cardNode;
  return menu;
}

BuyLockMenu& BuildBuyLockMenu(engine::Scene& scene, HatDatabase* hats) {
  Node& root = CanvasNode(scene, "Buy Lock Canvas", kBuyLockCanvasOrder);
  auto& menu = root.AddComponent<BuyLockMenu>();
  menu.canvas = root.GetComponent<engine::Canvas>();
  menu.hatDatabase = hats;
  auto& bg = ui::Panel(ui::Fill(root, "Background"), Color{0.05f, 0.03f, 0.12f, 1.f});
  bg.raycastTarget = true;
  bg.coversWindow = true;
  menu.bg = &bg;

  Node& window = ui::Node(root, "Window", ui::kCentre, {0.f, 0.f}, {760.f, 980.f});
  Card(window, 60.f);
  menu.window = &window;
  Node& carrot = ui::Node(window, "Carrot", ui::kTop, {0.f, -40.f}, {40.f, 40.f});
  auto& spark = carrot.AddComponent<ShapeRenderer>();
  spark.shape = ShapeRenderer::Star{4, 20.f, 6.f};
  spark.color = kGold;
  menu.carrot = &carrot;
  menu.titleText = &FitLabel(ui::Node(window, "Title", ui::kTop, {0.f, -130.f}, {600.f, 110.f}), "", 80.f, kInk);
  menu.unlockMesh = &IconHolder(window, "Hat Icon", {0.f, 70.f}, 0.f);
  Node& cost = ui::Node(window, "Cost", ui::kCentre, {0.f, -150.f}, {300.f, 100.f});
  ui::Panel(cost, kInk.WithAlpha(0.1f), 50.f);
  Node& gem = BuildGemIcon(cost, 70.f);
  // The icon is moved to the left edge of the cost pill; setting both anchors to one point keeps
  // it from stretching. The amount is shifted right to make room.
  gem.rect.anchorMin = gem.rect.anchorMax = ui::kLeft;
  gem.rect.anchoredPosition = {60.f, 0.f};
  menu.costText = &FitLabel(ui::Node(cost, "Amount", ui::kCentre, {35.f, 0.f}, {200.f, 100.f}), "", 60.f, kInk);
  menu.unlockButton = &BuildBubbleButton(window, "Unlock Button", "UNLOCK", ui::kBottom, {0.f, 130.f}, {460.f, 130.f},
                                         BubbleStyle::Green());
  // In the same place as the unlock button, so showing both would print the reason across it.
  Node& reason = ui::Node(window, "Reason", ui::kBottom, {0.f, 130.f}, {640.f, 100.f});
  menu.reasonText = &FitLabel(reason, "", 48.f, kPink);
  menu.closeButton = &BuildCloseButton(window, "Buy Lock Close Button", {1.f, 1.f}, {-30.f, -30.f});
  menu.canvas->SetEnabled(false);
  return menu;
}

namespace {

BattleLockItem& BuildTierCell(Node& parent, HatDatabase* hats) {
  Node& cell = ui::Node(parent, "Tier Cell", ui::kTop, {0.f, 0.f}, {940.f, 220.f});
  auto& group = cell.AddComponent<engine::CanvasGroup>();
  Card(cell, 50.f);
  auto& button = cell.AddComponent<engine::Button>();

  Node& badge = ui::Node(cell, "Tier Lock", ui::kLeft, {110.f, 0.f}, {420.f, 520.f});
  // Laid out in the 420 by 520 units of the prize lock, then shrunk: 0.36 gives about 151 by 187,
  // which fits the cell's height of 220. The circle of radius 250 comes out 180 across.
  badge.localScale = glm::vec3(0.36f);
  badge.AddComponent<engine::Animator>();
  auto& badgeFace = badge.AddComponent<ShapeRenderer>();
  badgeFace.shape = ShapeRenderer::Circle{250.f};
  badgeFace.color = kMuted.WithAlpha(0.14f);
  // Sits over the badge, whose centre is 110 from the left edge of a cell 940 wide, or x -360 from
  // the middle; the icon is 30 to the right of that.
  Node& icon = IconHolder(cell, "Hat Icon", {-330.f, 0.f}, 560.f);
  engine::Text& tierTitle = FitLabel(ui::Node(cell, "Tier Title", ui::kCentre, {-30.f, 55.f}, {380.f, 64.f}), "", 52.f,
                                 kInk, engine::HorizontalAlignment::Left);
  engine::Text& hatName = FitLabel(ui::Node(cell, "Hat Name", ui::kCentre, {-30.f, 2.f}, {380.f, 46.f}), "", 38.f,
                                   kMuted, engine::HorizontalAlignment::Left);
  Node& price = ui::Node(cell, "Price", {1.f, 0.5f}, {-150.f, 0.f}, {220.f, 96.f});
  ui::Panel(price, kInk.WithAlpha(0.1f), 48.f);
  Node& gem = BuildGemIcon(price, 64.f);
  gem.rect.anchorMin = gem.rect.anchorMax = ui::kLeft;
  gem.rect.anchoredPosition = {46.f, 0.f};
  engine::Text& amount = FitLabel(ui::Node(price, "Amount", ui::kCentre, {30.f, 0.f}, {140.f, 96.f}), "", 52.f, kInk);
  Node& owned = ui::Node(cell, "Owned", ui::kCentre, {-120.f, -58.f}, {200.f, 60.f});
  auto& ownedFace = ui::Panel(owned, kMint, 30.f);
  ownedFace.gradient = engine::Gradient::Vertical;
  ownedFace.gradientColor = Color::FromHex("#7BEA6E");
  FitLabel(ui::Fill(owned, "Text"), "OWNED", 36.f, kWhite).characterSpacing = 6.f;
  // Starts hidden, so a fresh cell does not claim a tier as owned.
  owned.SetActive(false);
  // Last, so it finds the tier lock's animator among the children when it wakes.
  auto& item = cell.AddComponent<BattleLockItem>();
  item.group = &group;
  item.hatDatabase = hats;
  item.buyButton = &button;
  item.itemMesh = &icon;
  item.lockTitleText = &tierTitle;
  item.hatNameText = &hatName;
  item.gemCountText = &amount;
  item.ownedMark = &owned;
  return item;
}

}  // namespace

BattlePassMenu& BuildBattlePass(engine::Scene& scene, HatDatabase* hats, BuyLockMenu& buyLock) {
  Node& root = CanvasNode(scene, "Battle Pass Canvas", kHatScreenCanvasOrder);
  auto& group = root.AddComponent<engine::CanvasGroup>();
  Node& managerNode = scene.CreateNode("Battle Pass");
  auto& pass = managerNode.AddComponent<BattlePassMenu>();
  pass.hatDatabase = hats;
  pass.canvas = &root;
  pass.canvasGroup = &group;
  pass.buyLockMenu = &buyLock;
  pass.templateCell = [hats](Node& parent) -> BattleLockItem& { return BuildTierCell(parent, hats); };

  Node& panel = ui::Fill(root, "Panel");
  pass.panel = &panel;
  Backdrop(ui::Fill(panel, "Backdrop"));

  // From under the band to the window's bottom edge.
  Node& list = ui::Node(panel, "Tier List", ui::kBottom, {0.f, 0.f}, {1080.f, -kPassBand});
  // The pivot holds the bottom edge, and the height is the window's less 440: 1480 in a window
  // 1920 tall. The top then meets the lower edge of the band, which is why kPassBand feeds both.
  list.rect.anchorMax.y = 1.f;
  list.rect.pivot = {0.5f, 0.f};
  engine::ScrollRect* scroll = nullptr;
  pass.cellParent = &VerticalList(list, {0.f, -20.f}, scroll);

  Node& band = TopBand(panel, kPassBand, 0.3f);
  Node& kicker = ui::Node(band, "Kicker", ui::kTop, {0.f, -90.f}, {700.f, 60.f});
  FitLabel(kicker, "BATTLE PASS", 44.f, kGold).characterSpacing = 12.f;
  Node& title = ui::Node(band, "Title", ui::kTop, {0.f, -175.f}, {860.f, 120.f});
  pass.titleText = &FitLabel(title, "", 96.f, kWhite);
  pass.titleText->shadow.enabled = true;
  Node& week = ui::Node(band, "Week", ui::kTop, {-200.f, -290.f}, {300.f, 70.f});
  ui::Panel(week, kWhite.WithAlpha(0.14f), 35.f);
  pass.weekText = &FitLabel(ui::Fill(week, "Text"), "", 40.f, kWhite);
  pass.weekText->characterSpacing = 6.f;
  Node& gems = ui::Node(band, "Gems", ui::kTop, {200.f, -290.f}, {260.f, 80.f});
  ui::Panel(gems, Color{0.f, 0.f, 0.f, 0.25f}, 40.f);
  Node& gem = BuildGemIcon(gems, 70.f);
  gem.rect.anchorMin = gem.rect.anchorMax = ui::kLeft;
  gem.rect.anchoredPosition = {40.f, 0.f};
  pass.gemText = &FitLabel(ui::Node(gems, "Amount", ui::kCentre, {25.f, 0.f}, {180.f, 80.f}), "0", 48.f, kWhite);
  // Starts with the no-pass text while the title and week start blank, so the screen makes sense
  // before a pass has been filled in. It belongs to the panel and not to the list, so it does not
  // scroll.
  Node& empty = ui::Node(panel, "Empty", ui::kCentre, {0.f, 0.f}, {900.f, 200.f});
  pass.emptyText = &FitLabel(empty, BattlePassMenu::kNoPass, 52.f, kWhite.WithAlpha(0.7f));
  pass.closeButton = &BuildCloseButton(band, "Battle Pass Close Button", {1.f, 1.f}, {-80.f, -90.f});
  return pass;
}

}  // namespace SnapOpen

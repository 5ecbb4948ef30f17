/*
 * Puts the shared popups, icons and buttons together from nodes and drawn shapes, then gives the
 * components that run them pointers to the parts they need. BuildPopups makes the manager first,
 * because the cover and the name entry write themselves into it while they are built; the fly-in
 * and the error popup are attached afterwards. Each part stands on its own canvas, whose sort
 * order decides what lies over what, so the order of the builder calls doesn't. The error and
 * profile canvases are left switched off. The stored pointers are good for as long as the scene
 * keeps those nodes.
 */
#include "scenes/PopupBuilder.h"

#include "app/BubbleButton.h"
#include "app/BubbleImage.h"
#include "app/ButtonParticle.h"
#include "app/CurrencyAnimation.h"
#include "app/CharacterCounter.h"
#include "app/ErrorPopup.h"
#include "app/GradientEffect.h"
#include "app/PopupManager.h"
#include "app/ProfileMenu.h"
#include "app/ShadowEffect.h"
#include "app/TransitionCover.h"
#include "app/WarpTextParent.h"
#include "platform/backend/DisplayNameRule.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/InputField.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;

namespace {

// Canvases are stacked by `sortOrder`, so two that may show at the same time need different
// values.
engine::Node& CanvasNode(engine::Scene& scene, std::string name, int sortOrder) {
  engine::Node& node = scene.CreateNode(std::move(name));
  node.AddComponent<engine::Canvas>().sortOrder = sortOrder;
  return node;
}

// Callers size a caption through its node: one made with ui::Fill gives a caption as large as its
// parent. The text is returned for settings that just some captions need, such as letter spacing
// or auto size.
engine::Text& Caption(engine::Node& node, std::string text, float fontSize, Color color,
                      engine::HorizontalAlignment alignment = engine::HorizontalAlignment::Center) {
  auto& label = ui::Label(node, std::move(text), fontSize, color, alignment);
  label.size.reset();  // follows the node's rectangle
  return label;
}

}  // namespace

// Draws the hand twice, first larger in `outline`, then in the skin colour, so the edge is what
// the second pass leaves uncovered. The finger is 78 wide against 62 and the fist 190 by 170
// against 174 by 154, which leaves 8 units on each side. Change both passes together, or the edge
// becomes uneven.
void BuildPointingHand(engine::Node& node, Color outline) {
  using Shape = engine::ShapeRenderer;
  // Puts one more shape on the same node. The shapes stack in the order of these calls, so the
  // outline must come before the skin.
  auto add = [&node](Shape::Shape shape, Color color, glm::vec2 offset) {
    auto& part = node.AddComponent<Shape>();
    part.shape = std::move(shape);
    part.color = color;
    part.offset = offset;
  };
  const Color skin = Color::FromHex("#FFE3CC");
  add(Shape::Capsule{{0.f, 100.f}, {0.f, -20.f}, 78.f}, outline, {0.f, 0.f});
  add(Shape::RoundedRect{{190.f, 170.f}, 60.f}, outline, {22.f, -95.f});
  add(Shape::Capsule{{0.f, 100.f}, {0.f, -20.f}, 62.f}, skin, {0.f, 0.f});
  add(Shape::RoundedRect{{174.f, 154.f}, 52.f}, skin, {22.f, -95.f});
  add(Shape::RoundedRect{{36.f, 30.f}, 12.f}, Color::FromHex("#FFF6EE"), {0.f, 110.f});
  // Three short strokes for the folded fingers, 32 units apart: their offsets are y -60, -92 and
  // -124, within the skin of the fist, which spans -172 to -18.
  for (int k = 0; k < 3; ++k)
    add(Shape::Capsule{{-10.f, 0.f}, {40.f, 0.f}, 8.f}, Color::FromHex("#F2C7A8"),
        {52.f, -60.f - 32.f * static_cast<float>(k)});
}

void BuildLockEmblem(engine::Node& node, Color keyhole) {
  using Shape = engine::ShapeRenderer;
  auto add = [&node](Shape::Shape shape, Color color, glm::vec2 offset = {0.f, 0.f}) -> Shape& {
    return ui::Shape(node, std::move(shape), color, offset);
  };
  const Color white{1.f, 1.f, 1.f, .96f};
  // The legs run down to y 10, while the body, added after them, has its top edge at -50 + 75 = 25
  // and so hides their ends.
  add(Shape::Arc{62.f, 24.f, 0.f, 180.f, true}, white, {0.f, 40.f});
  add(Shape::Capsule{{-50.f, 40.f}, {-50.f, 10.f}, 24.f}, white);
  add(Shape::Capsule{{50.f, 40.f}, {50.f, 10.f}, 24.f}, white);
  auto& body = add(Shape::RoundedRect{{190.f, 150.f}, 34.f}, white, {0.f, -50.f});
  // The body is shaded from lilac to full white; this replaces the colour it was given when it was
  // added.
  body.gradient = engine::Gradient::Vertical;
  body.gradientColor = Color::FromHex("#FFFFFF");
  body.color = Color::FromHex("#EDE3FF");
  // The keyhole comes last to lie over the body. A caller that passes the colour behind the
  // emblem, as the cover does, makes it look cut through.
  add(Shape::Circle{20.f}, keyhole, {0.f, -38.f});
  add(Shape::Capsule{{0.f, -45.f}, {0.f, -84.f}, 18.f}, keyhole);
}

// The shadow is blurred by one and a half times its drop: the error card's 14 gives a softness of
// 21, the profile card's 18 gives 27. The face is returned so that a caller can make it take
// presses, which isn't set here.
engine::Image& BuildCardFace(engine::Node& card, float cornerRadius, float shadowAlpha, float drop) {
  auto& shadow = card.AddComponent<ShadowEffect>();
  shadow.effectColor = Color::FromHex("#140A33").WithAlpha(shadowAlpha);
  shadow.effectDistance = {0.f, -drop};
  shadow.softness = drop * 1.5f;
  auto& face = ui::Panel(card, Color::FromHex("#F3EEFF"), cornerRadius);
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = Color::FromHex("#FFFFFF");
  return face;
}

// The presets set the three colours and leave radius and font size at their defaults, so a button
// made with one takes both from its height.
BubbleStyle BubbleStyle::Blue() {
  return {Color::FromHex("#1FA2F0"), Color::FromHex("#62DBFF"), Color::FromHex("#136FB5")};
}
BubbleStyle BubbleStyle::Green() {
  return {Color::FromHex("#2DBE5C"), Color::FromHex("#7BEA6E"), Color::FromHex("#1C8A46")};
}
BubbleStyle BubbleStyle::Pink() {
  return {Color::FromHex("#F0407E"), Color::FromHex("#FF8DB5"), Color::FromHex("#B52A62")};
}
BubbleStyle BubbleStyle::Orange() {
  return {Color::FromHex("#FF8A1F"), Color::FromHex("#FFC94D"), Color::FromHex("#C4600F")};
}
BubbleStyle BubbleStyle::Purple() {
  return {Color::FromHex("#7A4CF0"), Color::FromHex("#B08CFF"), Color::FromHex("#5430B5")};
}

// Lip, face and gradient are separate components on one node, which is also the node that takes
// the press; the caption is a child that fills it.
BubbleButton& BuildBubbleButton(engine::Node& parent, std::string name, std::string label, glm::vec2 anchor,
                                glm::vec2 position, glm::vec2 size, const BubbleStyle& style) {
  engine::Node& node = ui::Node(parent, std::move(name), anchor, position, size);
  auto& lip = node.AddComponent<ShadowEffect>();
  lip.effectColor = style.lip;
  auto& face = node.AddComponent<BubbleImage>();
  // A radius of 0 is kept and gives square corners; a negative one is replaced. The SAVE button,
  // 130 high, gets a radius of 65 and, with its font size left at 0, a label of 52.
  face.cornerRadius = style.cornerRadius < 0.f ? size.y * .5f : style.cornerRadius;
  face.raycastTarget = true;
  auto& gradient = node.AddComponent<GradientEffect>();
  gradient.bottom = style.bottom;
  gradient.top = style.top;

  engine::Node& caption = ui::Fill(node, "Label");
  caption.rect.anchoredPosition = {0.f, 2.f};
  auto& text = Caption(caption, std::move(label), style.fontSize > 0.f ? style.fontSize : size.y * .4f, Color{});
  text.shadow.enabled = true;
  // Taken from the lip, so the letters' shadow suits the button in whichever style it has.
  text.shadow.color = style.lip.WithAlpha(.85f);
  text.shadow.offset = {0.f, -.06f};
  text.shadow.softness = .02f;

  auto& button = node.AddComponent<BubbleButton>();
  button.particleColor = {style.top, style.bottom, Color{}};
  return button;
}

// Starts from a bubble of 110 by 110, whose default radius of 55 makes it a circle, and draws the
// cross on a child of the button.
BubbleButton& BuildCloseButton(engine::Node& parent, std::string name, glm::vec2 anchor, glm::vec2 position) {
  BubbleButton& button = BuildBubbleButton(parent, std::move(name), "", anchor, position, {110.f, 110.f}, BubbleStyle::Pink());
  engine::Node& cross = ui::Node(button.node(), "Cross", ui::kCentre, {0.f, 2.f}, {60.f, 60.f});
  // The sign turns the second bar: with 1 it runs from (-20, -20) to (20, 20), with -1 from (-20,
  // 20) to (20, -20).
  for (float a : {1.f, -1.f}) {
    auto& bar = cross.AddComponent<engine::ShapeRenderer>();
    bar.shape = engine::ShapeRenderer::Capsule{{-20.f, -20.f * a}, {20.f, 20.f * a}, 14.f};
    bar.color = ui::kWhite;
  }
  return button;
}

// Cover and caption are siblings, the cover first, so that the caption is drawn over it. The
// canvas is left switched on, unlike those of the error popup and the name entry.
engine::Node& BuildTransitionCanvas(engine::Scene& scene, PopupManager& manager) {
  engine::Node& root = CanvasNode(scene, "Transition Canvas", kTransitionCanvasOrder);
  engine::Node& coverNode = ui::Fill(root, "Transition Image");
  auto& cover = coverNode.AddComponent<TransitionCover>();
  cover.raycastTarget = true;

  engine::Node& captionNode = ui::Fill(root, "Transition Caption");
  auto& captionGroup = captionNode.AddComponent<engine::CanvasGroup>();
  // The caption starts invisible and lets presses through to the cover beneath, which takes them.
  // The cover holds the group, so emblem and title can be faded as one.
  captionGroup.alpha = 0.f;
  captionGroup.blocksRaycasts = false;
  cover.caption = &captionGroup;
  // The keyhole takes the cover's top colour as it is now; changing `topColor` later doesn't
  // recolour it.
  BuildLockEmblem(ui::Node(captionNode, "Emblem", ui::kCentre, {0.f, 260.f}, {200.f, 200.f}), cover.topColor);
  engine::Node& title = ui::Node(captionNode, "Transition Text", ui::kCentre, {0.f, 20.f}, {1000.f, 260.f});
  auto& text = Caption(title, "", 128.f, Color{});
  // The wording is set later, so its length isn't known here; auto size may shrink it to 60 to fit
  // the box.
  text.autoSize = true;
  text.minFontSize = 60.f;
  text.characterSpacing = 4.f;
  text.shadow.enabled = true;
  text.shadow.color = Color::FromHex("#1C0B4A").WithAlpha(.6f);
  text.shadow.offset = {0.f, -.07f};
  text.shadow.softness = .05f;

  manager.transitionCanvas = root.GetComponent<engine::Canvas>();
  manager.transitionImage = &cover;
  // The caption arches: its middle stands highest.
  auto& warp = title.AddComponent<WarpTextParent>();
  warp.VertexCurve = engine::AnimationCurve({{0.f, 0.f}, {.5f, 1.f}, {1.f, 0.f}});
  warp.CurveScale = 70.f;
  warp.SpeedMultiplier = 0.f;
  // The manager gets the warp component, not the text; both are on the title's node.
  manager.transitionText = &warp;
  return root;
}

// The card has no button and no dimmed backdrop, so a player can go on while it shows. The same
// card serves every error: its text is a single field that ErrorPopup holds.
ErrorPopup& BuildErrorPopup(engine::Scene& scene) {
  engine::Node& root = CanvasNode(scene, "Error Canvas", kErrorCanvasOrder);
  engine::Node& holder = ui::Fill(root, "Error Popup");
  auto& group = holder.AddComponent<engine::CanvasGroup>();
  group.blocksRaycasts = false;  // never in the way of play

  engine::Node& card = ui::Node(holder, "Card", ui::kTop, {0.f, -400.f}, {940.f, 230.f});
  BuildCardFace(card, 46.f, .35f, 14.f);

  engine::Node& badge = ui::Node(card, "Badge", ui::kLeft, {105.f, 0.f}, {128.f, 128.f});
  auto& disc = ui::Panel(badge, Color::FromHex("#FF5A6E"));
  disc.shape = engine::Image::Shape::Circle;
  disc.gradient = engine::Gradient::Vertical;
  disc.gradientColor = Color::FromHex("#FF9A7A");
  engine::Node& mark = ui::Fill(badge, "Mark");
  mark.rect.anchoredPosition = {0.f, 4.f};
  Caption(mark, "!", 96.f, Color{});

  // Heading and message are placed by their centres, measured from the card's left edge: 565 with
  // a width of 690 covers 220 to 910 of the card's 940, clear of the badge, which ends at 105 + 64
  // = 169.
  engine::Node& heading = ui::Node(card, "Heading", {0.f, 1.f}, {565.f, -58.f}, {690.f, 56.f});
  Caption(heading, "OOPS!", 42.f, Color::FromHex("#FF5A6E"), engine::HorizontalAlignment::Left).characterSpacing = 6.f;
  engine::Node& message = ui::Node(card, "Error Text", {0.f, .5f}, {565.f, -24.f}, {690.f, 120.f});
  auto& text = Caption(message, "", 36.f, Color::FromHex("#43386B"), engine::HorizontalAlignment::Left);
  text.richText = false;  // texts from services are shown as they are
  text.wrap = true;
  // Messages differ in length, so the text may wrap and shrink to 24 to stay in its box.
  text.autoSize = true;
  text.minFontSize = 24.f;

  auto& popup = holder.AddComponent<ErrorPopup>();
  popup.canvas = root.GetComponent<engine::Canvas>();
  popup.group = &group;
  popup.errorText = &text;
  // The card is built at the first of the places listed below; change the two together.
  popup.card = &card;
  // Below the header, else lower down over the menu's lock, else above the bottom row of
  // buttons, else at the very top.
  popup.places = {{ui::kTop, {0.f, -400.f}},
                  {ui::kTop, {0.f, -525.f}},
                  {ui::kBottom, {0.f, 330.f}},
                  {ui::kTop, {0.f, -160.f}}};
  popup.canvas->SetEnabled(false);
  return popup;
}

// The dimmed panel and the card share one group, so they fade together. The error line is one text
// with two users, the menu and the manager: what either writes replaces what the other wrote.
ProfileMenu& BuildProfileMenu(engine::Scene& scene, PopupManager& manager) {
  const Color ink = Color::FromHex("#43386B");
  engine::Node& root = CanvasNode(scene, "Profile Canvas", kPopupCanvasOrder);
  engine::Node& holder = ui::Fill(root, "Profile Menu");
  auto& group = holder.AddComponent<engine::CanvasGroup>();
  // The dimmed screen behind takes the presses meant for what it covers.
  auto& dim = ui::Panel(holder, Color::FromHex("#140A33").WithAlpha(.6f));
  dim.raycastTarget = true;
  dim.coversWindow = true;

  engine::Node& card = ui::Node(holder, "Card", ui::kCentre, {0.f, 180.f}, {900.f, 640.f});
  // The card takes presses as well, so one that lands beside the field or the buttons stops at the
  // card and doesn't reach the panel behind.
  BuildCardFace(card, 56.f, .4f, 18.f).raycastTarget = true;

  engine::Node& heading = ui::Node(card, "Heading", ui::kTop, {0.f, -95.f}, {700.f, 90.f});
  Caption(heading, "YOUR NAME", 64.f, Color::FromHex("#7A4CF0")).characterSpacing = 6.f;
  engine::Node& hint = ui::Node(card, "Hint", ui::kTop, {0.f, -165.f}, {760.f, 50.f});
  Caption(hint, "Shown to other players in a match", 34.f, ink.WithAlpha(.7f));

  engine::Node& box = ui::Node(card, "Name Field", ui::kCentre, {0.f, 10.f}, {760.f, 130.f});
  auto& rim = box.AddComponent<ShadowEffect>();
  rim.effectColor = Color::FromHex("#B9A8F0");
  rim.effectDistance = {0.f, -6.f};
  ui::Panel(box, Color::FromHex("#FFFFFF"), 36.f).raycastTarget = true;
  engine::Node& typed = ui::Node(box, "Text", ui::kCentre, {0.f, 0.f}, {680.f, 110.f});
  auto& typedText = Caption(typed, "", 58.f, ink);
  // Typed characters are shown literally; with rich text on, a name containing tags would be read
  // as formatting.
  typedText.richText = false;
  typedText.autoSize = true;
  typedText.minFontSize = 30.f;
  engine::Node& placeholderNode = ui::Node(box, "Placeholder", ui::kCentre, {0.f, 0.f}, {680.f, 110.f});
  Caption(placeholderNode, "TAP TO TYPE", 50.f, ink.WithAlpha(.35f)).characterSpacing = 4.f;
  engine::Node& caret = ui::Node(typed, "Caret", ui::kCentre, {0.f, 0.f}, {6.f, 70.f});
  // A pivot of -0.5 lies half a width to the left of the caret, so the 6 unit bar begins 3 units
  // to the right of the point it is put at.
  caret.rect.pivot = {-.5f, .5f};  // a little clear of the last letter
  ui::Panel(caret, Color::FromHex("#7A4CF0"), 3.f);
  auto& field = box.AddComponent<engine::InputField>();
  field.textComponent = &typedText;
  field.placeholder = placeholderNode.GetComponent<engine::Text>();
  field.caret = &caret;
  // The display name rule's own constant, so a change to the limit there reaches the field too.
  field.characterLimit = kMaxDisplayNameLength;

  engine::Node& count = ui::Node(card, "Name Counter", ui::kCentre, {280.f, -88.f}, {200.f, 44.f});
  auto& counter = count.AddComponent<CharacterCounter>();
  counter.field = &field;
  counter.label = &Caption(count, "", 36.f, ink.WithAlpha(.5f), engine::HorizontalAlignment::Right);
  // The whole box is given, so rim, text and caret move together.
  counter.shaken = &box;
  counter.color = ink.WithAlpha(.5f);
  counter.fullColor = Color::FromHex("#FF5A6E");

  engine::Node& error = ui::Node(card, "Name Error", ui::kCentre, {0.f, -95.f}, {760.f, 50.f});
  auto& errorText = Caption(error, "", 32.f, Color::FromHex("#FF5A6E"));
  errorText.richText = false;

  BubbleButton& confirm =
      BuildBubbleButton(card, "Change Name Button", "SAVE", ui::kBottom, {0.f, 110.f}, {420.f, 130.f}, BubbleStyle::Green());
  // The centre lies 30 units in from the card's corner, so the bubble, with its radius of 55,
  // stands out 25 units past the top and right edges.
  BubbleButton& close =
      BuildCloseButton(card, "Close Name Button", {1.f, 1.f}, {-30.f, -30.f});

  auto& menu = holder.AddComponent<ProfileMenu>();
  menu.canvas = root.GetComponent<engine::Canvas>();
  menu.group = &group;
  menu.panel = &card;
  menu.closeButton = &close;
  menu.changeNameButton = &confirm;
  menu.inputField = &field;
  menu.errorText = &errorText;
  menu.canvas->SetEnabled(false);
  manager.nameMenu = &menu;
  manager.profileErrorMessage = &errorText;
  return menu;
}

// A bright star on a child lies over a darker, slightly larger one. At size 92 the rim has an
// outer radius of 46 and sits 3.68 lower, while the face has 42.32, so more of the rim shows below
// than above.
engine::Node& BuildStarIcon(engine::Node& parent, float size) {
  engine::Node& node = ui::Node(parent, "Star", ui::kCentre, {0.f, 0.f}, {size, size});
  auto& rim = node.AddComponent<engine::ShapeRenderer>();
  rim.shape = engine::ShapeRenderer::Star{5, size * .5f, size * .24f};
  rim.color = Color::FromHex("#E08A00");
  rim.offset = {0.f, -size * .04f};
  engine::Node& faceNode = ui::Fill(node, "Face");
  auto& face = faceNode.AddComponent<engine::ShapeRenderer>();
  face.shape = engine::ShapeRenderer::Star{5, size * .46f, size * .22f};
  face.color = Color::FromHex("#FFB81F");
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = Color::FromHex("#FFE66B");
  return node;
}

// The corners are fractions of half the height and a little under half the width. At size 92 these
// are 46 and 42.32: the point is at y -46, the sides at 9.2 and the flat top at 28.52, so the gem
// reaches further below the node's centre than above it.
engine::Node& BuildGemIcon(engine::Node& parent, float size) {
  engine::Node& node = ui::Node(parent, "Gem", ui::kCentre, {0.f, 0.f}, {size, size});
  float h = size * .5f, w = size * .46f;
  auto& body = node.AddComponent<engine::ShapeRenderer>();
  body.shape = engine::ShapeRenderer::Polygon{{{0.f, -h}, {w, h * .2f}, {w * .55f, h * .62f}, {-w * .55f, h * .62f}, {-w, h * .2f}}};
  body.color = Color::FromHex("#1F8FE0");
  body.gradient = engine::Gradient::Vertical;
  body.gradientColor = Color::FromHex("#63E3FF");
  engine::Node& shine = ui::Fill(node, "Shine");
  auto& facet = shine.AddComponent<engine::ShapeRenderer>();
  // The upper edge repeats the body's, so the factors .55 and .62 must change in both.
  facet.shape = engine::ShapeRenderer::Polygon{{{-w * .55f, h * .62f}, {w * .55f, h * .62f}, {w * .3f, h * .2f}, {-w * .3f, h * .2f}}};
  facet.color = Color{1.f, 1.f, 1.f, .45f};
  return node;
}

CurrencyAnimation& BuildCurrencyAnimation(engine::Scene& scene, engine::Node* starCounter, engine::Node* gemCounter) {
  constexpr float kIconSize = 92.f;
  engine::Node& root = CanvasNode(scene, "Currency Canvas", kCurrencyCanvasOrder);
  engine::Node& starHolder = ui::Fill(root, "Star Holder");
  engine::Node& gemHolder = ui::Fill(root, "Gem Holder");
  auto& currency = root.AddComponent<CurrencyAnimation>();
  currency.starHolder = &starHolder;
  currency.gemHolder = &gemHolder;
  // The ready icon and the build function for each kind use the same builder and size, so icons
  // made later match the template.
  currency.starTemplate = &BuildStarIcon(starHolder, kIconSize);
  currency.gemTemplate = &BuildGemIcon(gemHolder, kIconSize);
  // The size needs no capture because it is constexpr and passed by value; one known just at run
  // time would have to be captured.
  currency.buildStar = [](engine::Node& holder) -> engine::Node& { return BuildStarIcon(holder, kIconSize); };
  currency.buildGem = [](engine::Node& holder) -> engine::Node& { return BuildGemIcon(holder, kIconSize); };
  currency.starPositon = starCounter;
  currency.gemPosition = gemCounter;
  return currency;
}

ButtonParticle& BuildButtonParticle(engine::Scene& scene) {
  engine::Node& root = CanvasNode(scene, "Particle Canvas", kParticleCanvasOrder);
  engine::Node& node = ui::Node(root, "Button Particle", ui::kCentre, {0.f, 0.f}, {10.f, 10.f});
  auto& particles = node.AddComponent<engine::ParticleSystem>();
  particles.duration = .1f;
  // A burst is 28 stars that live 0.9 at the longest. The limit of 200 has room for seven bursts
  // at once, 196 stars; an eighth would go over it.
  particles.bursts = {{0.f, 28}};
  particles.maxParticles = 200;
  particles.lifetime = {.5f, .9f};
  particles.startSpeed = {900.f, 1700.f};
  particles.startSize = {30.f, 60.f};
  particles.startRotation = {0.f, 360.f};
  particles.spin = {-300.f, 300.f};
  particles.gravity = {0.f, -2200.f};
  particles.drag = 3.f;
  particles.sizeOverLifetime = {1.f, .2f};
  particles.alphaOverLifetime = {1.f, 0.f};
  particles.emitter = engine::ParticleSystem::EmitterShape::Circle;
  particles.radius = 60.f;
  particles.particleShape = engine::ParticleSystem::ParticleShape::Star;
  auto& burst = node.AddComponent<ButtonParticle>();
  burst.particle = &particles;
  return burst;
}

PopupScene BuildPopups(engine::Scene& scene, engine::Node* starCounter, engine::Node* gemCounter) {
  auto& manager = scene.CreateNode("Popup Manager").AddComponent<PopupManager>();
  CurrencyAnimation& currency = BuildCurrencyAnimation(scene, starCounter, gemCounter);
  ButtonParticle& particle = BuildButtonParticle(scene);
  BuildTransitionCanvas(scene, manager);
  ErrorPopup& errorPopup = BuildErrorPopup(scene);
  ProfileMenu& nameMenu = BuildProfileMenu(scene, manager);
  // The builders of these two take no manager, so they are attached here. The particle burst isn't
  // given to the manager; callers get it from the returned struct, whose members are references
  // into the scene.
  manager.currency = &currency;
  manager.errorPopup = &errorPopup;
  return {manager, errorPopup, nameMenu, currency, particle};
}

}  // namespace SnapOpen

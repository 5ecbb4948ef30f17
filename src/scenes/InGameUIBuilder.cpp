/*
 * Assembles the interface shown during a round: the level title, star progress, share buttons,
 * lose screen, hat prompt and payout panel. BuildInGameUI creates the game canvas and its InGameUI
 * component, then passes both through the helpers, which build nodes and leave pointers to the
 * important ones in that component. Parts that appear later start transparent, scaled to zero,
 * inactive, on a disabled canvas or beyond the screen edge, so whatever shows them must undo
 * exactly that starting state. The helpers' order matters, since siblings made later are drawn
 * over earlier ones.
 */
#include "scenes/InGameUIBuilder.h"

#include <string>

#include "app/HatPriceLabel.h"
#include "app/WarpTextParent.h"
#include "hats/HatDatabase.h"
#include "hats/HatModels.h"
#include "lock/BuyHatPrompt.h"
#include "lock/InGameServices.h"
#include "lock/InGameUI.h"
#include "lock/ProgressBar.h"
#include "lock/Theme.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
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
using engine::Node;

namespace {

using ui::kWhite;
using ui::kInk;
const Color kGold = Color::FromHex("#FFC93C");
const Color kPink = Color::FromHex("#FF5C8A");
const Color kMint = Color::FromHex("#3DD6A8");
const Color kSky = Color::FromHex("#5AA9FF");

// Below the header row (counters and settings, drawn by the menu scene over the game).
void BuildTitle(Node& canvas, InGameUI& ui) {
  Node& title = ui::Node(canvas, "Mode Level Text", ui::kTop, {0.f, -290.f}, {620.f, 230.f});
  auto& text = ui::Label(title, "", 64.f, kWhite);
  text.shadow.enabled = true;
  // The label starts empty; its text is set later through this pointer.
  ui.modeLevelText = &text;
}

// In the header row, between the gem counter and the settings button.
void BuildProgress(Node& canvas, InGameUI& ui) {
  // One size for the disc, the rim and the fill, so that the three stay concentric and the gold
  // ring lies exactly over the faint one.
  constexpr float kSize = 116.f;
  Node& holder = ui::Node(canvas, "Star Progress", {1.f, 1.f}, {-235.f, -95.f}, {kSize, kSize});
  auto& track = ui::Panel(holder, Color{0.f, 0.f, 0.f, 0.25f});
  track.shape = engine::Image::Shape::Circle;
  Node& rim = ui::Node(holder, "Track", ui::kCentre, {0.f, 0.f}, {kSize, kSize});
  auto& rimRing = ui::Panel(rim, Color{1.f, 1.f, 1.f, 0.22f});
  rimRing.shape = engine::Image::Shape::Ring;
  rimRing.thickness = 12.f;
  Node& fill = ui::Node(holder, "Fill", ui::kCentre, {0.f, 0.f}, {kSize, kSize});
  auto& ring = ui::Panel(fill, kGold);
  ring.shape = engine::Image::Shape::Ring;
  ring.thickness = 12.f;
  ring.roundCaps = true;
  // An empty ring agrees with the label's opening "0/5".
  ring.fillAmount = 0.f;
  // The width left inside the ring: 116 less its 12-unit thickness on both sides gives 92.
  Node& label = ui::Node(holder, "Progress Text", ui::kCentre, {0.f, 2.f}, {kSize - 24.f, 60.f});
  auto& text = ui::Label(label, "0/5", 38.f, kWhite);
  // Longer counts shrink from 38 towards 24 instead of running into the ring.
  text.autoSize = true;
  text.minFontSize = 24.f;
  auto& bar = holder.AddComponent<ProgressBar>();
  // The bar drives the gold ring; the faint rim beneath stays whole to show what is left to fill.
  bar.progressBar = &ring;
  bar.progressText = &text;
  ui.starProgress = &bar;
}

// Builds the prompt in its hidden place and returns its component, while the button that buys goes
// to the InGameUI. A null hat database is accepted: the pill is then built without its hat icon.
BuyHatPrompt& BuildBuyHatPrompt(Node& canvas, InGameUI& ui, HatDatabase* hats) {
  constexpr float kHiddenX = -420.f;
  // Low on the left, clear of the lock and of the choices after a lost round.
  Node& prompt = ui::Node(canvas, "Buy Hat Prompt", ui::kLeft, {kHiddenX, -830.f}, {330.f, 130.f});
  // With the pivot on the left edge, x is where the pill begins. Hidden at -420 and 330 wide, it
  // ends at -90, wholly off the screen; a wider pill needs a hiddenX further out.
  prompt.rect.pivot = {0.f, 0.5f};
  // The radius is half the 130 height, which makes the ends full half circles.
  auto& face = ui::Panel(prompt, Color::FromHex("#FFFFFF"), 65.f);
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = Color::FromHex("#E9E4FF");
  face.raycastTarget = true;
  if (hats) {
    Node& icon = ui::Node(prompt, "Hat Icon", ui::kLeft, {80.f, -8.f}, {100.f, 100.f});
    // Whatever BuildIcon puts under this node is enlarged 330 times, so the scale has to suit the
    // size the hat models are built at.
    icon.localScale = glm::vec3(330.f);
    HatModels::BuildIcon(hats->GetHatItem("party_hat"), icon);
  }
  Node& star = ui::Node(prompt, "Star", ui::kLeft, {175.f, 0.f}, {50.f, 50.f});
  auto& starShape = star.AddComponent<engine::ShapeRenderer>();
  starShape.shape = engine::ShapeRenderer::Star{5, 24.f, 11.f};
  starShape.color = kGold;
  Node& price = ui::Node(prompt, "Price", ui::kLeft, {255.f, 2.f}, {120.f, 90.f});
  auto& priceLabel = price.AddComponent<HatPriceLabel>();
  priceLabel.label = &ui::Label(price, std::to_string(InGameServices::HatPrice()), 48.f, kInk);
  priceLabel.icon = &starShape;
  // Said in the price's place, so it stays inside the pill, clear of the choices.
  Node& note = ui::Node(prompt, "Not Enough Stars", ui::kLeft, {222.f, 2.f}, {190.f, 110.f});
  // The note spans 127 to 317 across the pill, over both the star (150 to 200) and the price (195
  // to 315). The label component therefore holds all three, as the note can't be read while the
  // others show.
  priceLabel.note = &ui::Label(note, "", 27.f, kPink);
  priceLabel.note->wrap = true;
  // The whole pill is the buy button, pressed through the face panel's raycastTarget.
  ui.buyNewHatButton = &prompt.AddComponent<engine::Button>();
  // A small round "×" on the corner waves the prompt away.
  auto& dismiss =
      ui::TextButton(prompt, "Dismiss Hat Prompt", "\u00D7", {1.f, 1.f}, {-4.f, -4.f}, {72.f, 72.f}, kInk, kWhite);
  dismiss.node().GetComponentInChildren<engine::Text>()->fontSize = 52.f;
  auto& component = prompt.AddComponent<BuyHatPrompt>();
  component.dismissButton = &dismiss;
  // Must equal the x the node was created with, or the prompt's hidden place would differ from
  // where it starts.
  component.hiddenX = kHiddenX;
  return component;
}

// Share the level just beaten (shown after a win): the bottom right corner, clear of the header, the
// choices after a loss and the hat prompt on the left.
void BuildShareButtons(Node& canvas, InGameUI& ui) {
  // Measured from the right edge, this button covers 25 to 195 units and the next 215 to 385,
  // which leaves 20 between them.
  ui.twitterButton =
      &ui::TextButton(canvas, "Twitter Button", "TWEET", {1.f, 0.f}, {-110.f, 70.f}, {170.f, 86.f}, kSky, kWhite);
  ui.facebookButton =
      &ui::TextButton(canvas, "Facebook Button", "POST", {1.f, 0.f}, {-300.f, 70.f}, {170.f, 86.f}, kInk, kWhite);
  for (engine::Button* button : {ui.twitterButton, ui.facebookButton}) {
    button->node().GetComponentInChildren<engine::Text>()->fontSize = 40.f;
    button->node().SetActive(false);  // until a level is beaten
  }
}

// What continuing costs, on the button's right: a video icon and the video's length.
void BuildContinueCost(Node& button, InGameUI& ui) {
  // Relies on the button's text being its first child. Moving it left frees the right side for the
  // cost, which spans 60 to 240 of the button's 260 half width.
  button.GetChild(0).rect.anchoredPosition.x = -76.f;
  Node& cost = ui::Node(button, "Continue Cost", ui::kCentre, {150.f, 2.f}, {180.f, 100.f});
  Node& icon = ui::Node(cost, "Video Icon", ui::kLeft, {34.f, 0.f}, {64.f, 46.f});
  ui::Shape(icon, engine::ShapeRenderer::RoundedRect{{64.f, 46.f}, 12.f}, kWhite);
  // Added after the rectangle to lie over it, and in the button's own mint, so the triangle looks
  // cut out of the white. Its centroid is at about -1.3, and the 2-unit shift brings it close to
  // the middle.
  ui::Shape(icon, engine::ShapeRenderer::Polygon{{{-9.f, -12.f}, {14.f, 0.f}, {-9.f, 12.f}}}, kMint, {2.f, 0.f});
  Node& seconds = ui::Node(cost, "Video Seconds", ui::kLeft, {128.f, 0.f}, {100.f, 80.f});
  ui.continueCost = &ui::Label(seconds, "", 46.f, kWhite, engine::HorizontalAlignment::Left);
  ui.continueCost->shadow.enabled = true;
}

// Turning the offer down, with the seconds it still stands for in a ring that empties.
void BuildNoThanks(Node& panel, InGameUI& ui) {
  // Takes the same row as RETRY and MENU and overlaps both: it spans -220 to 220, they -370 to -30
  // and 30 to 370. It has to be collapsed before those two are opened.
  ui.noThanksButton = &ui::TextButton(panel, "No Thanks Button", "NO THANKS", ui::kCentre, {0.f, -90.f},
                                      {440.f, 104.f}, kInk.WithAlpha(0.85f), kWhite);
  Node& button = ui.noThanksButton->node();
  // Shifts the text, again the first child, to make room for the clock at 122 to 194.
  button.GetChild(0).rect.anchoredPosition.x = -36.f;
  Node& clock = ui::Node(button, "No Thanks Clock", ui::kCentre, {158.f, 0.f}, {72.f, 72.f});
  auto& track = ui::Panel(clock, kWhite.WithAlpha(0.25f));
  track.shape = engine::Image::Shape::Ring;
  track.thickness = 8.f;
  Node& fill = ui::Node(clock, "Fill", ui::kCentre, {0.f, 0.f}, {72.f, 72.f});
  auto& ring = ui::Panel(fill, kGold);
  ring.shape = engine::Image::Shape::Ring;
  ring.thickness = 8.f;
  ring.roundCaps = true;
  ui.noThanksRing = &ring;
  Node& count = ui::Node(clock, "Seconds", ui::kCentre, {0.f, 2.f}, {72.f, 72.f});
  ui.noThanksCount = &ui::Label(count, "", 36.f, kWhite);
}

// Builds the veil, the words and the choices in that order, so that the later ones are drawn over
// the veil. Each is hidden in its own way and has to be brought in separately.
void BuildLoseScreen(Node& canvas, InGameUI& ui) {
  Node& veil = ui::Fill(canvas, "Lose Screen");
  auto& image = ui::Panel(veil, Color{0.05f, 0.03f, 0.12f, 0.f});
  image.coversWindow = true;
  ui.loseScreen = &image;

  // The words bow down at both ends, as if hung from the middle.
  Node& rotator = ui::Node(canvas, "Game Over", ui::kCentre, {0.f, 420.f}, {1000.f, 260.f});
  Node& word = ui::Node(rotator, "Game Over Text", ui::kCentre, {0.f, 0.f}, {1000.f, 260.f});
  auto& text = ui::Label(word, "GAME OVER", 150.f, kWhite);
  text.characterSpacing = 4.f;
  // The words are hidden three times over: clear here, and under a rotator that is both scaled to
  // zero and inactive. Showing them means undoing all three.
  text.color.a = 0.f;
  text.shadow.enabled = true;
  auto& warp = word.AddComponent<WarpTextParent>();
  warp.VertexCurve = engine::AnimationCurve({{0.f, -1.f}, {.5f, 0.f}, {1.f, -1.f}});
  warp.CurveScale = 90.f;
  warp.SpeedMultiplier = 0.f;
  rotator.localScale = glm::vec3(0.f);
  rotator.SetActive(false);
  ui.textRotator = &rotator;

  Node& panel = ui::Node(canvas, "Continue Panel", ui::kCentre, {0.f, -560.f}, {900.f, 420.f});
  ui.continuePanel = &panel;
  // Flat but at full width, so the panel can unfold vertically. Its children are scaled to zero as
  // well, and since scales multiply, nothing shows until both the panel and the child are opened.
  panel.localScale = {1.f, 0.f, 0.f};
  // Made before the button to sit behind it, showing 20 units at each side and 15 above and below.
  Node& base = ui::Node(panel, "Continue Base", ui::kCentre, {0.f, 120.f}, {560.f, 150.f});
  ui::Panel(base, Color{1.f, 1.f, 1.f, 0.16f}, 75.f);
  ui.continueBasePanel = &base;
  ui.continueButton = &ui::TextButton(panel, "Continue Button", "CONTINUE", ui::kCentre, {0.f, 120.f}, {520.f, 120.f},
                                      kMint, kWhite);
  BuildContinueCost(ui.continueButton->node(), ui);
  // Has to run before the collapsing loop below, which dereferences the noThanksButton it sets.
  BuildNoThanks(panel, ui);
  ui.retryButton = &ui::TextButton(panel, "Retry Button", "RETRY", ui::kCentre, {-200.f, -90.f}, {340.f, 120.f},
                                   kPink, kWhite);
  ui.menuButton = &ui::TextButton(panel, "Menu Button", "MENU", ui::kCentre, {200.f, -90.f}, {340.f, 120.f}, kSky,
                                  kWhite);
  // Collapsed until a lost round opens the choices.
  for (Node* n : {&base, &ui.continueButton->node(), &ui.noThanksButton->node(), &ui.retryButton->node(),
                  &ui.menuButton->node()})
    n->localScale = glm::vec3(0.f);
}

// Gives the payout its own root and canvas, so it can be sorted and switched apart from the game
// canvas.
void BuildPayout(engine::Scene& scene, InGameUI& ui) {
  Node& root = scene.CreateNode("Payout Canvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = 20;
  // Enabling the canvas isn't enough to show the panel: the dim and the group also start at zero
  // alpha and need fading in.
  canvas.SetEnabled(false);
  ui.payoutCanvas = &canvas;
  // The game behind is dimmed and takes no press while the panel is up.
  Node& dim = ui::Fill(root, "Payout Dim");
  auto& veil = ui::Panel(dim, Color{0.04f, 0.02f, 0.12f, 0.f});
  veil.raycastTarget = true;
  veil.coversWindow = true;
  ui.payoutDim = &veil;

  Node& panel = ui::Node(root, "Payout Panel", ui::kCentre, {0.f, -100.f}, {820.f, 760.f});
  // The group fades the card with all its contents at once. The dim is a sibling outside it and is
  // faded through payoutDim.
  auto& group = panel.AddComponent<engine::CanvasGroup>();
  group.alpha = 0.f;
  ui.payoutGroup = &group;
  auto& card = ui::Panel(panel, Color::FromHex("#FFFFFF"), 70.f);
  card.gradient = engine::Gradient::Vertical;
  card.gradientColor = Color::FromHex("#EFEAFF");
  card.raycastTarget = true;

  Node& heading = ui::Node(panel, "Heading", ui::kTop, {0.f, -110.f}, {760.f, 120.f});
  ui::Label(heading, "LEVEL REWARD", 72.f, kInk);
  Node& star = ui::Node(panel, "Star", ui::kCentre, {-170.f, 60.f}, {140.f, 140.f});
  auto& starShape = star.AddComponent<engine::ShapeRenderer>();
  starShape.shape = engine::ShapeRenderer::Star{5, 70.f, 32.f};
  starShape.color = kGold;
  starShape.gradient = engine::Gradient::Vertical;
  starShape.gradientColor = Color::FromHex("#FFE9A6");
  // Clear of the star up to four digits (a few doubles).
  Node& amount = ui::Node(panel, "Payout Text", ui::kCentre, {100.f, 60.f}, {340.f, 170.f});
  auto& amountText = ui::Label(amount, "0", 140.f, kInk, engine::HorizontalAlignment::Left);
  ui.payoutText = &amountText;

  Node& burst = panel.CreateChild("Payout Explosion");
  auto& particles = burst.AddComponent<engine::ParticleSystem>();
  particles.particleShape = engine::ParticleSystem::ParticleShape::Confetti;
  // All 60 pieces leave at once. Even the fastest, thrown straight up at 1100 against a gravity of
  // 1400, peaks after about 0.79 seconds, within the shortest lifetime, so every piece is falling
  // before it vanishes.
  particles.bursts = {{0.f, 60}};
  particles.lifetime = {0.8f, 1.4f};
  particles.startSpeed = {500.f, 1100.f};
  particles.startSize = {14.f, 26.f};
  particles.gravity = {0.f, -1400.f};
  particles.startColors = {kGold, kPink, kMint, kSky};
  ui.payoutExplosion = &particles;

  ui.doubleButton = &ui::TextButton(panel, "Double Button", "DOUBLE IT", ui::kBottom, {0.f, 250.f}, {560.f, 120.f},
                                    kMint, kWhite);
  ui.payoutCloseButton = &ui::TextButton(panel, "Collect Button", "COLLECT", ui::kBottom, {0.f, 100.f},
                                         {440.f, 110.f}, kPink, kWhite);
}

}  // namespace

// Creates the game canvas, fills the InGameUI from the theme and runs the helpers. The component
// must exist first, as each helper writes into it.
InGameUIParts BuildInGameUI(engine::Scene& scene, const Theme& theme, HatDatabase* hats) {
  Node& root = scene.CreateNode("Game Canvas");
  root.AddComponent<engine::Canvas>();
  root.AddComponent<engine::CanvasGroup>();
  auto& ui = root.AddComponent<InGameUI>();
  ui.hatDatabase = hats;
  ui.levelGradients = theme.LevelGradients();
  ui.lockPalettes = theme.LockPalettes();
  ui.multiplayerGradient = theme.multiplayer().gradient;
  // The multiplayer palette doubles as the default one for locks.
  ui.defaultLockPalette = theme.multiplayer().palette;
  ui.payout.gemPayout = 10;

  // The title, progress and share buttons come before the lose screen, so its veil darkens them
  // along with the game.
  BuildTitle(root, ui);
  BuildProgress(root, ui);
  BuildShareButtons(root, ui);
  BuildLoseScreen(root, ui);
  // After the veil, so the prompt stays bright over a lost round.
  BuyHatPrompt& prompt = BuildBuyHatPrompt(root, ui, hats);
  // Takes the scene instead of the root because it makes a canvas of its own, yet its pointers go
  // into the same InGameUI.
  BuildPayout(scene, ui);
  return {ui, prompt};
}

}  // namespace SnapOpen

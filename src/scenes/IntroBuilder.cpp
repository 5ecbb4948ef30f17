/*
 * Assembles the opening sequence on one opaque canvas: a backdrop, the logo and its lettering,
 * then a playable tutorial lock with heading, prompt and pointing finger. It only builds and
 * positions; the IntroAnimation on the root receives a pointer to each part it has to move. The
 * backdrop and logo disc are visible at once, while the letters and tutorial parts start at zero
 * scale or inactive. A single full-screen press area serves both as the start button and as the
 * lock's tap.
 */
#include "scenes/IntroBuilder.h"

#include <string>

#include "app/IntroAnimation.h"
#include "lock/Lock.h"
#include "lock/LockPalette.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "scenes/LockBuilder.h"
#include "scenes/LogoBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

// The game camera's world-to-canvas scale, a little smaller, so the lock fits below the heading.
constexpr float kLockScale = .78f * 1920.f / (2.f * .38f);

const Color kInk = Color::FromHex("#2A1F63");
const Color kGold = Color::FromHex("#FFD54A");

// Adds a one-shot spray of `count` stars to `node` without starting it here. `speed` and `size`
// are upper limits: 1600 and 80 give speeds from 640 to 1600 and sizes from 40 to 80. Each star
// shrinks to a fifth and fades out over its life.
engine::ParticleSystem& Burst(Node& node, int count, std::vector<Color> colors, float speed, float size) {
  auto& ps = node.AddComponent<engine::ParticleSystem>();
  ps.bursts = {{0.f, count}};
  ps.duration = 1.2f;
  ps.lifetime = {.6f, 1.1f};
  ps.startSpeed = {speed * .4f, speed};
  ps.startSize = {size * .5f, size};
  ps.startRotation = {0.f, 360.f};
  ps.spin = {-180.f, 180.f};
  ps.startColors = std::move(colors);
  ps.drag = 2.5f;
  ps.gravity = {0.f, -600.f};
  ps.sizeOverLifetime = {1.f, .2f};
  ps.alphaOverLifetime = {1.f, 0.f};
  ps.radius = 40.f;
  ps.particleShape = engine::ParticleSystem::ParticleShape::Star;
  return ps;
}

void Backdrop(Node& root) {
  auto& sky = ui::Panel(ui::Fill(root, "Intro Background"), Color::FromHex("#1B1147"));
  sky.gradient = engine::Gradient::Vertical;
  sky.gradientColor = Color::FromHex("#6A3FD8");
  sky.raycastTarget = true;  // nothing below takes a press while the intro is up
  sky.coversWindow = true;

  auto& motes = ui::Fill(root, "Intro Motes").AddComponent<engine::ParticleSystem>();
  motes.loop = true;
  // The drifting motes start by themselves, unlike the bursts, which are handed to the animation.
  motes.playOnAwake = true;
  motes.duration = 4.f;
  // Seven a second living at most 7 seconds makes about 49 at a time, so the cap of 60 is not
  // reached.
  motes.rateOverTime = 7.f;
  motes.lifetime = {4.f, 7.f};
  motes.startSpeed = {30.f, 90.f};
  motes.startSize = {10.f, 34.f};
  motes.startColors = {Color::FromHex("#FFFFFF").WithAlpha(.5f), Color::FromHex("#FFD2F5").WithAlpha(.4f)};
  motes.alphaOverLifetime = {.9f, 0.f};
  // Emits from the whole canvas area, so motes appear everywhere and not from one point.
  motes.emitter = engine::ParticleSystem::EmitterShape::Rect;
  motes.rectSize = {1080.f, 1920.f};
  motes.direction = 90.f;
  motes.angle = 40.f;
  motes.maxParticles = 60;
}

// The ring is created before the hand so that the hand draws over it. Both hang from one node,
// which lets them be moved and scaled together.
Node& Finger(Node& parent) {
  Node& finger = ui::Node(parent, "Tutorial Finger", ui::kCentre, {245.f, -255.f}, {240.f, 300.f});
  Node& ring = ui::Node(finger, "Press Ring", ui::kCentre, {-55.f, 105.f}, {120.f, 120.f});
  auto& halo = ui::Panel(ring, Color::FromHex("#FFFFFF").WithAlpha(.55f));
  halo.shape = engine::Image::Shape::Ring;
  halo.thickness = 10.f;
  Node& hand = ui::Node(finger, "Hand", ui::kCentre, {0.f, 0.f}, {240.f, 300.f});
  // The tilt lines the hand up with the ring: 105 up times tan 28° is about 56 to the left, close
  // to the ring's -55. Changing one means changing the other.
  hand.localEulerAngles.z = 28.f;
  BuildPointingHand(hand, Color::FromHex("#3B2A7A"));
  return finger;
}

}  // namespace

IntroAnimation& BuildIntro(engine::Scene& scene) {
  Node& root = scene.CreateNode("Intro Canvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = kIntroCanvasOrder;
  canvas.opaque = true;  // its gradient fills the screen
  auto& intro = root.AddComponent<IntroAnimation>();
  // On the root, so one alpha fades the whole intro.
  intro.introCanvasGroup = &root.AddComponent<engine::CanvasGroup>();
  Backdrop(root);

  // The logo: the emblem on a glowing disc; it bursts into stars when it goes.
  Node& logoNode = ui::Node(root, "Intro Logo", ui::kCentre, {0.f, 380.f}, {440.f, 440.f});
  auto& disc = ui::Panel(logoNode, Color{});
  disc.shape = engine::Image::Shape::Circle;
  disc.gradient = engine::Gradient::Vertical;
  disc.color = Color::FromHex("#FF7AC8");
  disc.gradientColor = Color::FromHex("#FFC46B");
  Node& emblem = ui::Node(logoNode, "Emblem", ui::kCentre, {0.f, 10.f}, {200.f, 200.f});
  // Enlarges the 200-unit emblem box to 300, still inside the 440 disc.
  emblem.localScale = glm::vec3(1.5f);
  BuildLockEmblem(emblem, Color::FromHex("#7A4CF0"));
  intro.logo = &disc;
  // A sibling of the logo at the same spot, not its child, so shrinking or hiding the logo leaves
  // the stars untouched.
  intro.lockParticles = &Burst(ui::Node(root, "Logo Burst", ui::kCentre, {0.f, 380.f}, {10.f, 10.f}), 60,
                               {Color::FromHex("#FFE066"), Color::FromHex("#FF7AC8"), Color::FromHex("#FFFFFF")},
                               1600.f, 80.f);

  LogoWords words = BuildLogoWords(root, {0.f, 560.f}, {0.f, 330.f}, 230.f);
  // The holders keep their full scale; only their children are collapsed, so each letter can grow
  // in separately.
  intro.letterHolders = {&words.snap, &words.open};
  // Grown in by the title.
  for (Node* holder : intro.letterHolders)
    for (std::size_t i = 0; i < holder->childCount(); ++i) holder->GetChild(i).localScale = glm::vec3(0.f);

  // The press area behind the lock: each attempt starts here, and it is the lock's tap.
  Node& area = ui::Fill(root, "Intro Start Button");
  // Fully transparent, yet it still takes presses because it is a raycast target.
  ui::Panel(area, Color{0.f, 0.f, 0.f, 0.f}).raycastTarget = true;
  auto& start = area.AddComponent<engine::OnPressButton>();
  // Keys are accepted here and refused in the lock's own options, so one key press is not handled
  // twice.
  start.acceptsKeys = true;
  intro.startButton = &start;

  Node& lockHolder = ui::Node(root, "Tutorial Lock Holder", ui::kCentre, {0.f, 0.f}, {0.f, 0.f});
  // Built without its own press handling, since lockButton below links it to the shared area.
  Lock& lock = BuildLock(lockHolder, LockBuildOptions{.name = "Tutorial Lock", .pressable = false, .acceptsKeys = false});
  lock.tutorialLock = true;
  lock.lockButton = &start;
  // The lock is modelled in world units. .78 × 1920 / .76 is about 1970, so a part 0.1 wide
  // becomes roughly 197 canvas units.
  lock.node().localScale = glm::vec3(kLockScale);
  intro.tutorialLock = &lock;
  // Switched off only after it is fully set up.
  lock.node().SetActive(false);
  // Kept on the animation; nothing here applies it to the lock.
  intro.tutorialLockPalette = LockPalette{{Color::FromHex("#FFB347"), Color::FromHex("#FFF4E0"),
                                           Color::FromHex("#FF8A3D"), Color::FromHex("#FF5A6E"),
                                           Color::FromHex("#DCD6F2")}};
  intro.starPart = &Burst(ui::Node(root, "Success Burst", ui::kCentre, {0.f, -65.f}, {10.f, 10.f}), 50,
                          {kGold, Color::FromHex("#FFFFFF"), Color::FromHex("#7CF3D0")}, 2000.f, 110.f);

  // Heading and hint share this parent, so scaling it brings both in together, at heights 700 and
  // 580.
  Node& title = ui::Node(root, "Tutorial Title", ui::kCentre, {0.f, 640.f}, {1000.f, 300.f});
  auto& heading = ui::Label(ui::Node(title, "Heading", ui::kCentre, {0.f, 60.f}, {1000.f, 140.f}), "HOW TO PLAY", 110.f,
                            Color::FromHex("#FFFFFF"));
  heading.characterSpacing = 6.f;
  heading.shadow.enabled = true;
  heading.shadow.color = Color::FromHex("#140A33").WithAlpha(.55f);
  ui::Label(ui::Node(title, "Hint", ui::kCentre, {0.f, -60.f}, {1000.f, 100.f}), "Tap when the needle meets the dot",
            50.f, Color::FromHex("#FFE9A8"));
  intro.tutorialTitle = &title;
  title.localScale = glm::vec3(0.f);

  Node& prompt = ui::Node(root, "Tap Text", ui::kCentre, {0.f, -560.f}, {1000.f, 160.f});
  auto& promptText = ui::Label(prompt, "TAP TO START", 100.f, Color::FromHex("#FFFFFF"));
  promptText.characterSpacing = 5.f;
  promptText.shadow.enabled = true;
  promptText.outline.enabled = true;
  promptText.outline.color = kInk;
  promptText.outline.thickness = .05f;
  intro.tapToStartText = &promptText;
  prompt.localScale = glm::vec3(0.f);

  // Created last, so the finger draws over the lock and the prompt.
  intro.tutorialFinger = &Finger(root);
  intro.tutorialFinger->localScale = glm::vec3(0.f);
  return intro;
}

}  // namespace SnapOpen

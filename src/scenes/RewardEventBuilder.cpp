/*
 * Builds the bonus event in which the player picks from nine padlocks with prizes behind them, and
 * wires it to its manager. BuildRewardEvent lays out the canvas from back to front: a veil, the
 * rays, the heading, the row of locks and two buttons. For each lock BuildPrizeLock adds a button
 * to the manager's list and calls BuildPadlock for the moving parts. Things start hidden in
 * different ways, by zero scale, zero alpha, an inactive node or a place below the screen, so
 * whatever shows a part must undo the way it was hidden.
 */
#include "scenes/RewardEventBuilder.h"

#include <array>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>

#include "hats/PrizeLock.h"
#include "lock/GodraySpin.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"
#include "rewards/NineLockRewardManager.h"
#include "rewards/PrizeLockRow.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;
using Shape = engine::ShapeRenderer;

namespace {

using ui::kWhite;
using ui::kInk;

// `body` is the case's main colour and `light` the other end of its gradient; the lock's burst
// uses `light` too.
struct LockLook {
  Color body;
  Color light;
};
// One look per lock, picked by its index without a range check, so the table needs at least as
// many entries as BuildRewardEvent makes locks.
const std::array<LockLook, 9> kLooks{{
    {Color::FromHex("#FF5C8A"), Color::FromHex("#FF9DBA")},
    {Color::FromHex("#3DD6A8"), Color::FromHex("#8FF0CF")},
    {Color::FromHex("#5AA9FF"), Color::FromHex("#A6D1FF")},
    {Color::FromHex("#FFB81F"), Color::FromHex("#FFE27A")},
    {Color::FromHex("#9B6BFF"), Color::FromHex("#C9B0FF")},
    {Color::FromHex("#FF8A3D"), Color::FromHex("#FFC28F")},
    {Color::FromHex("#2EC4E6"), Color::FromHex("#8FE6F7")},
    {Color::FromHex("#F0407E"), Color::FromHex("#FF8DB5")},
    {Color::FromHex("#6BCB3F"), Color::FromHex("#B4EC8F")},
}};

// Twelve soft rays about the node's centre; the node is scaled up when they show.
void BuildRays(Node& node) {
  // The rays start 30 degrees apart and are 9 wide, leaving gaps of 21: the second covers 30 to 39
  // degrees. Their length of 60 fills the 120 unit node.
  constexpr int kRays = 12;
  for (int i = 0; i < kRays; ++i) {
    const float a = glm::radians(360.f * static_cast<float>(i) / kRays);
    const float b = a + glm::radians(9.f);
    const float r = 60.f;
    ui::Shape(node, Shape::Polygon{{{0.f, 0.f}, {r * std::cos(a), r * std::sin(a)}, {r * std::cos(b), r * std::sin(b)}}},
             Color{1.f, 0.92f, 0.6f, 0.07f});
  }
}

// A padlock with a shackle that lifts on its own node.
void BuildPadlock(Node& model, const LockLook& look, PrizeLock& pose) {
  // The shackle is made before the case so that the case covers the ends of its legs. In the
  // padlock's units the legs end at 30 and 10, while the case's top edge is at -50 + 90 = 40.
  // Moving either node changes that overlap.
  Node& padlock = ui::Node(model, "Padlock", ui::kCentre, {0.f, 0.f}, {240.f, 300.f});
  Node& shackle = ui::Node(padlock, "Shackle", ui::kCentre, {0.f, 40.f}, {160.f, 160.f});
  const Color steel = Color::FromHex("#DCD6F0");
  ui::Shape(shackle, Shape::Arc{62.f, 24.f, 0.f, 180.f, true}, steel, {0.f, 40.f});
  ui::Shape(shackle, Shape::Capsule{{-62.f, 40.f}, {-62.f, -10.f}, 24.f}, steel);
  ui::Shape(shackle, Shape::Capsule{{62.f, 40.f}, {62.f, -30.f}, 24.f}, steel);
  Node& face = ui::Node(padlock, "Case", ui::kCentre, {0.f, -50.f}, {220.f, 180.f});
  auto& body = ui::Shape(face, Shape::RoundedRect{{220.f, 180.f}, 40.f}, look.body);
  body.gradient = engine::Gradient::Vertical;
  body.gradientColor = look.light;
  ui::Shape(face, Shape::RoundedRect{{180.f, 24.f}, 12.f}, Color{1.f, 1.f, 1.f, 0.28f}, {0.f, 62.f});
  ui::Shape(face, Shape::Circle{22.f}, kInk.WithAlpha(0.75f), {0.f, 10.f});
  ui::Shape(face, Shape::Capsule{{0.f, 4.f}, {0.f, -40.f}, 18.f}, kInk.WithAlpha(0.75f));
  pose.shackle = &shackle;
  // The padlock node holds both shackle and case, so they fall as one and the model node above
  // them stays free for the animator.
  pose.dropAway = &padlock;
  // Straight up at once: the padlock falls away soon after.
  pose.shackleLift = 34.f;
  pose.shackleDelay = 0.f;
  pose.shackleSwing = 0.f;
}

void BuildPrizeLock(Node& row, int index, NineLockRewardManager& event) {
  // Each lock is made at the row's middle; its place in the row isn't set here. Glow, tap target
  // and body are made in that order, which puts the body in front.
  Node& lock = ui::Node(row, "Prize Lock " + std::to_string(index + 1), ui::kCentre, {0.f, 0.f}, {300.f, 420.f});
  // 0: the glow behind.
  Node& glow = ui::Node(lock, "Glow", ui::kCentre, {0.f, -10.f}, {330.f, 330.f});
  auto& glowImage = ui::Panel(glow, Color::FromHex("#FFD66B").WithAlpha(0.f));
  glowImage.shape = engine::Image::Shape::Circle;
  // 1: the tap target.
  Node& tap = ui::Fill(lock, "Prize Lock Button");
  // Fully transparent, yet it takes presses across the whole lock, including where no part is
  // drawn.
  ui::Panel(tap, Color{1.f, 1.f, 1.f, 0.f}).raycastTarget = true;
  // Added once per call, so the list follows the order in which the locks are built.
  event.lockButtons.push_back(&tap.AddComponent<engine::Button>());
  // 2: the body with its burst, the padlock and the prize.
  Node& body = ui::Node(lock, "Body", ui::kCentre, {0.f, 0.f}, {300.f, 420.f});
  auto& burst = body.CreateChild("Burst").AddComponent<engine::ParticleSystem>();
  burst.particleShape = engine::ParticleSystem::ParticleShape::Star;
  burst.bursts = {{0.f, 24}};
  burst.lifetime = {0.5f, 0.9f};
  burst.startSpeed = {500.f, 1000.f};
  burst.startSize = {20.f, 40.f};
  burst.drag = 3.f;
  burst.gravity = {0.f, -900.f};
  burst.alphaOverLifetime = {1.f, 0.f};
  burst.startColors = {Color::FromHex("#FFE27A"), kLooks[static_cast<std::size_t>(index)].light};
  Node& model = ui::Node(body, "Lock Model", ui::kCentre, {0.f, 0.f}, {240.f, 300.f});
  auto& animator = model.AddComponent<engine::Animator>();
  auto& pose = model.AddComponent<PrizeLock>();
  pose.animator = &animator;
  BuildPadlock(model, kLooks[static_cast<std::size_t>(index)], pose);
  // Zero scale and inactive: showing the model takes both switching it on and scaling it up.
  model.localScale = glm::vec3(0.f);
  model.SetActive(false);

  Node& prize = ui::Node(body, "Prize", ui::kCentre, {0.f, -20.f}, {250.f, 250.f});
  auto& disc = ui::Panel(prize, kWhite);
  disc.shape = engine::Image::Shape::Circle;
  disc.gradient = engine::Gradient::Vertical;
  prize.localScale = {0.f, 0.f, 1.f};
  // The prize text is drawn three times, the dark shadow lowest, then a brown edge, then white on
  // top. The three labels must be given the same text, or the lower ones show through as different
  // letters.
  const std::array<std::pair<glm::vec2, Color>, 3> layers{{
      {{0.f, -7.f}, kInk.WithAlpha(0.45f)},
      {{0.f, -3.f}, Color::FromHex("#B8520F")},
      {{0.f, 0.f}, kWhite},
  }};
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Node& label = ui::Node(prize, "Prize Label " + std::to_string(i), ui::kCentre, layers[i].first, {240.f, 200.f});
    auto& text = ui::Label(label, "", 84.f, layers[i].second);
    text.lineSpacing = 0.8f;
  }
}

}  // namespace

// The manager keeps a pointer to `gameCanvas`, which must therefore live as long as the event uses
// it.
NineLockRewardManager& BuildRewardEvent(engine::Scene& scene, InGameUI& gameCanvas) {
  Node& root = scene.CreateNode("Reward Canvas");
  root.AddComponent<engine::Canvas>().sortOrder = kRewardCanvasOrder;
  auto& event = root.AddComponent<NineLockRewardManager>();
  event.gameCanvas = &gameCanvas;
  event.rewardImageList = {
      {Color::FromHex("#FF9A3D"), Color::FromHex("#FFD27A")},
      {Color::FromHex("#3DB8FF"), Color::FromHex("#9BE4FF")},
      {Color::FromHex("#9B6BFF"), Color::FromHex("#D2BDFF")},
      {Color::FromHex("#FF4F8B"), Color::FromHex("#FFC23D")},
  };

  Node& dim = ui::Fill(root, "Reward Dim");
  auto& veil = ui::Panel(dim, Color{0.04f, 0.02f, 0.12f, 0.f});
  veil.raycastTarget = true;  // nothing behind takes a press while the event is up
  veil.coversWindow = true;
  dim.SetActive(false);
  event.blackBG = &veil;

  // Starts out of sight: with a height of 1500 its top is at -2000 + 750 = -1250, below the
  // screen's lower edge at -960. The veil is a child of the root, not of this node, so it stays in
  // place when the event slides in.
  Node& body = ui::Node(root, "Reward Event", ui::kCentre, {0.f, -2000.f}, {1080.f, 1500.f});
  event.entireObject = &body;
  Node& rays = ui::Node(body, "Godray", ui::kCentre, {0.f, 20.f}, {120.f, 120.f});
  BuildRays(rays);
  rays.localScale = glm::vec3(0.f);
  rays.AddComponent<GodraySpin>().godrayObject = &rays;
  event.godray = &rays;

  Node& heading = ui::Node(body, "Picks Left", ui::kCentre, {0.f, 430.f}, {900.f, 200.f});
  // The shadow is a second text 10 units lower, made first to lie behind. Both need the same
  // wording, size and letter spacing for the letters to line up.
  Node& shadowNode = ui::Node(heading, "Picks Left Shadow", ui::kCentre, {0.f, -10.f}, {900.f, 200.f});
  event.numPicksLeftTextShadow = &ui::Label(shadowNode, "", 150.f, kInk.WithAlpha(0.55f));
  Node& faceNode = ui::Node(heading, "Picks Left Text", ui::kCentre, {0.f, 0.f}, {900.f, 200.f});
  event.numPicksLeftText = &ui::Label(faceNode, "", 150.f, kWhite);
  event.numPicksLeftText->characterSpacing = 4.f;
  event.numPicksLeftTextShadow->characterSpacing = 4.f;

  Node& row = ui::Node(body, "Prize Locks", ui::kCentre, {0.f, 20.f}, {1000.f, 420.f});
  row.AddComponent<PrizeLockRow>();
  event.LockCanvas = &row;
  // Built in index order, so a lock's number, its look and its button agree.
  for (int i = 0; i < 9; ++i) BuildPrizeLock(row, i, event);

  event.rewardVideoButton = &ui::TextButton(body, "Reward Video Button", "WATCH A VIDEO: +1 PICK", ui::kCentre,
                                            {0.f, -380.f}, {760.f, 140.f}, Color::FromHex("#3DD6A8"), kWhite);
  event.closeButton = &ui::TextButton(body, "Reward Close Button", "CLOSE", ui::kCentre, {0.f, -560.f},
                                      {420.f, 120.f}, Color::FromHex("#FF5C8A"), kWhite);
  // Both buttons are hidden by scale and also refuse presses, so showing one means restoring its
  // scale and `interactable`.
  for (engine::Button* button : {event.rewardVideoButton, event.closeButton}) {
    button->node().localScale = glm::vec3(0.f);
    button->interactable = false;
  }
  event.rewardVideoButton->onClick.AddListener(&event, &NineLockRewardManager::WatchRewardVideo);
  event.closeButton->onClick.AddListener(&event, &NineLockRewardManager::AnimateOut);
  return event;
}

}  // namespace SnapOpen

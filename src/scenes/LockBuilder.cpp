/*
 * Assembles a lock from nested nodes and hands its parts to two components on the root: the
 * LockAnimator gets what is drawn, the Lock gets the dial, the goal and the press area. The
 * animator is added before any shape, because each tinted part is registered with it as it is
 * built. The default palette goes on last, when that list is complete. Under the root the body is
 * child 0 and the two bursts follow, an order that code adding further children relies on.
 */
#include "scenes/LockBuilder.h"

#include <memory>

#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/LockPalette.h"
#include "platform/core/Node.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/FrontFaceCull.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SlabSide.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"

namespace SnapOpen {

namespace {

using engine::Color;
using engine::Node;
using engine::ShapeRenderer;

// Lock geometry in world units; the face centre is the pivot of dial and goal.
constexpr float kBodyWidth = 0.30f;
constexpr float kBodyHeight = 0.25f;
constexpr float kBodyCentreY = kFaceCentreY;
constexpr float kRingRadius = 0.095f;
constexpr float kBodyDepth = 0.06f;

ShapeRenderer& AddShape(Node& node, ShapeRenderer::Shape shape, Color color, int order) {
  auto& s = node.AddComponent<ShapeRenderer>();
  s.shape = std::move(shape);
  s.color = color;
  s.sortingOrder = order;
  return s;
}

// A tinted part: white-ish base colour shaded by a gradient, coloured by the palette.
ShapeRenderer& AddTintedPart(Node& node, ShapeRenderer::Shape shape, int order, LockAnimator& animator) {
  auto& s = AddShape(node, std::move(shape), Color{1.f, 1.f, 1.f, 1.f}, order);
  s.gradient = engine::Gradient::Vertical;
  s.gradientColor = Color{0.82f, 0.82f, 0.86f, 1.f};
  // A material for each part lets one change without touching the others. The list below keeps a
  // raw pointer, so the shape has to live as long as the animator uses it.
  s.material = std::make_shared<engine::Material>();
  animator.lockMats.push_back(&s);
  return s;
}

// Gold stars flung from the star just hit; the animator moves the burst onto it.
engine::ParticleSystem& AddStarBurst(Node& root) {
  Node& node = root.CreateChild("Star Burst");
  auto& ps = node.AddComponent<engine::ParticleSystem>();
  ps.particleShape = engine::ParticleSystem::ParticleShape::Star;
  ps.bursts = {{0.f, 16}};
  ps.duration = 0.1f;
  ps.radius = 0.008f;
  ps.lifetime = {0.4f, 0.7f};
  ps.startSpeed = {0.16f, 0.36f};
  ps.drag = 4.f;
  ps.startSize = {0.022f, 0.04f};
  // A five-pointed star looks the same after 72 degrees, so this range covers every distinct tilt.
  ps.startRotation = {0.f, 72.f};
  ps.spin = {-240.f, 240.f};
  ps.startColors = {Color::FromHex("#FFF6C8"), Color::FromHex("#FFE066"), Color::FromHex("#FFC93C")};
  ps.sizeOverLifetime = {1.f, 0.3f};
  ps.alphaOverLifetime = {1.f, 0.f};
  ps.sortingOrder = 17;
  return ps;
}

// Confetti thrown out from behind the lock as it pops open.
engine::ParticleSystem& AddPopBurst(Node& root) {
  Node& node = root.CreateChild("Pop Burst");
  node.localPosition = {0.f, kBodyCentreY, 0.f};
  auto& ps = node.AddComponent<engine::ParticleSystem>();
  ps.particleShape = engine::ParticleSystem::ParticleShape::Confetti;
  ps.bursts = {{0.f, 64}};
  ps.duration = 0.1f;
  ps.radius = 0.05f;
  ps.lifetime = {0.9f, 1.4f};
  ps.startSpeed = {0.4f, 0.85f};
  ps.drag = 2.2f;
  ps.gravity = {0.f, -0.6f};
  ps.startSize = {0.014f, 0.026f};
  ps.startRotation = {0.f, 360.f};
  ps.spin = {-360.f, 360.f};
  ps.startColors = {Color::FromHex("#FFC93C"), Color::FromHex("#FF5C8A"), Color::FromHex("#FFFFFF"),
                    Color::FromHex("#3DD6A8"), Color::FromHex("#5AA9FF")};
  ps.alphaOverLifetime = {1.f, 0.f};
  ps.sortingOrder = 1;  // under the body and its side slices
  return ps;
}

}  // namespace

Lock& BuildLock(Node& parent, const LockBuildOptions& options) {
  Node& root = parent.CreateChild(options.name);
  Node& body = root.CreateChild("Lock Object");
  auto& animator = root.AddComponent<LockAnimator>();
  animator.lockParent = &body;
  animator.isInGameLock = true;

  Node& hatHolder = body.CreateChild("Hat Holder");
  // The top edge of the body: -0.03 + 0.25 / 2 = 0.095.
  hatHolder.localPosition = {0.f, kBodyCentreY + kBodyHeight / 2.f, 0.f};
  animator.hatHolder = &hatHolder;

  // The body is a slab: its darker side shows when it turns, the back rim lighter.
  Node& shell = body.CreateChild("Body");
  shell.localPosition = {0.f, kBodyCentreY, 0.f};
  const ShapeRenderer::RoundedRect slab{{kBodyWidth, kBodyHeight}, 0.05f};
  auto& front = AddTintedPart(shell, slab, 10, animator);
  Node& sideNode = shell.CreateChild("Body Side");
  auto& side = sideNode.AddComponent<engine::SlabSide>();
  side.size = slab.size;
  side.cornerRadius = slab.cornerRadius;
  side.depth = kBodyDepth;
  side.rimShare = 1.f / 8.f;
  side.color = Color{0.62f, 0.62f, 0.62f * 0.96f, 1.f};
  side.rimColor = Color{0.78f, 0.78f, 0.78f * 0.96f, 1.f};
  // The same material object as the front, not a copy: the side is not in lockMats, so a change to
  // the front's material reaches it only this way.
  side.material = front.material;
  side.sortingOrder = 9;

  Node& face = body.CreateChild("Face");
  face.localPosition = {0.f, kBodyCentreY, 0.f};
  AddTintedPart(face, ShapeRenderer::Circle{kRingRadius + 0.012f}, 11, animator);
  Node& ring = face.CreateChild("Ring");
  AddTintedPart(ring, ShapeRenderer::Ring{kRingRadius, 0.016f}, 12, animator);

  // The goal the rules test and the marker the player sees, both turned about the face centre.
  Node& goal = face.CreateChild("Goal");
  // The goal has no shape of its own; what is drawn hangs on the marker, so hiding the marker
  // leaves the goal's pivot in place.
  Node& marker = face.CreateChild("Goal Marker");
  Node& goalFace = marker.CreateChild("Goal Face");
  // Set off from the pivot by 0.095 - 0.008 = 0.087, so turning the marker carries the dot round
  // the ring at that distance.
  goalFace.localPosition = {0.f, kRingRadius - 0.008f, 0.f};
  Node& dot = goalFace.CreateChild("Goal Dot");
  AddTintedPart(dot, ShapeRenderer::Circle{animator.goalDotRadius}, 13, animator);
  Node& star = dot.CreateChild("Star");
  auto& starShape = AddShape(star, ShapeRenderer::Star{5, 0.8f * animator.goalDotRadius, 0.35f * animator.goalDotRadius},
                             Color::FromHex("#FFE066"), 14);
  starShape.SetEnabled(false);
  animator.goalFace = &goalFace;
  animator.goalDot = &dot;
  animator.starSprite = &starShape;
  animator.FitGoalToWindow();

  Node& dial = face.CreateChild("Dial");
  Node& needle = dial.CreateChild("Needle");
  // The needle's axis runs from 0.045 to 0.089 above the pivot and leaves the middle to the
  // number, whose box reaches 0.035 up. The number hangs on the face, not the dial, so it does not
  // turn with the needle.
  AddShape(needle, ShapeRenderer::Capsule{{0.f, 0.045f}, {0.f, kRingRadius - 0.006f}, 0.014f}, Color::FromHex("#FFFFFF"), 15);

  Node& number = face.CreateChild("Number");
  auto& text = number.AddComponent<engine::Text>();
  text.size = glm::vec2{0.09f, 0.07f};
  text.fontSize = 0.06f;
  text.horizontalAlignment = engine::HorizontalAlignment::Center;
  text.verticalAlignment = engine::VerticalAlignment::Middle;
  text.color = Color::FromHex("#FFFFFF");
  text.sortingOrder = 16;
  animator.numText = &text;

  body.AddComponent<engine::FrontFaceCull>().frontParts = {&face};
  // On the lock, not its body: the bursts stay upright while the body spins.
  animator.starGetParticle = &AddStarBurst(root);
  animator.popParticle = &AddPopBurst(root);

  // A custom factory must put its Lock on this root. The fields below are filled in afterwards, so
  // they are not set yet while it runs.
  Lock& lock = options.makeLock ? options.makeLock(root) : root.AddComponent<Lock>();
  lock.dialRotator = &dial;
  lock.goalRotator = &goal;
  lock.goalVisual = &marker;
  lock.animator = &animator;

  if (options.pressable) {
    Node& area = root.CreateChild("Lock Button");
    // Invisible but hit-tested: alpha 0 with raycastTarget on. The radius of 0.3 reaches well past
    // the body's corners, about 0.195 from its centre, and the area hangs on the root, so it does
    // not turn with the body.
    auto& hit = AddShape(area, ShapeRenderer::Circle{0.3f}, Color{0.f, 0.f, 0.f, 0.f}, -100);
    hit.raycastTarget = true;
    auto& button = area.AddComponent<engine::OnPressButton>();
    button.acceptsKeys = options.acceptsKeys;
    lock.lockButton = &button;
  }
  animator.ChangeLockPalette(LockPalette::Default());
  return lock;
}

}  // namespace SnapOpen

/*
 * Assembles the game's backdrop from scene nodes, back to front: gradient, light rays, particles,
 * and a canvas of bars and flash above them. BuildBackground picks a particle kind for each child
 * index and hands the list to BuildBackdrop, which can also be used alone. There AddSystem shapes
 * each system, runs it ahead so it looks long established and leaves it inactive, and the
 * component that switches between them is added once they exist. The returned references point at
 * components living in the scene's nodes, so they are good only as long as those nodes are.
 */
#include "scenes/BackgroundBuilder.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lock/ExtraEffectsCanvas.h"
#include "lock/GodraySpin.h"
#include "lock/GradientBackground.h"
#include "lock/Theme.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

namespace {

using engine::Color;
using engine::Node;
using engine::ParticleSystem;
using Emitter = ParticleSystem::EmitterShape;
using Shape = ParticleSystem::ParticleShape;

// The camera shows 0.76 world units top to bottom and about 0.43 across; emitters reach
// a little past the edges so nothing is seen being born.
constexpr float kScreenTop = 0.38f;
constexpr glm::vec2 kScreenArea{0.5f, 0.8f};
// About 240 steps of 0.1 s per system, run while the scene is built. A system reaches its steady
// count after its longest lifetime; 24 s covers that for the kinds below except Snow, whose flakes
// can last 26 s. Longer lifetimes call for a longer run, at the price of a slower build.
constexpr float kPrewarmSeconds = 24.f;
constexpr float kPrewarmStep = 0.1f;

Color Hex(const char* hex, float alpha = 1.f) { return Color::FromHex(hex).WithAlpha(alpha); }

// A steady stream from a line below the screen, rising.
void FromBelow(ParticleSystem& ps, Node& node, float angle) {
  // At y -0.43, which is 0.05 under the screen's lower edge. Directions are in degrees, 90 being
  // up and -90 down.
  node.localPosition = {0.f, -kScreenTop - 0.05f, 0.f};
  ps.emitter = Emitter::Rect;
  ps.rectSize = {kScreenArea.x, 0.02f};
  ps.direction = 90.f;
  ps.angle = angle;
}

// A steady fall from a line above the screen.
void FromAbove(ParticleSystem& ps, Node& node, float angle) {
  node.localPosition = {0.f, kScreenTop + 0.05f, 0.f};
  ps.emitter = Emitter::Rect;
  ps.rectSize = {kScreenArea.x, 0.02f};
  ps.direction = -90.f;
  ps.angle = angle;
}

// Born anywhere on the screen, wandering within `angle` of `direction`.
void Anywhere(ParticleSystem& ps, float direction, float angle) {
  ps.emitter = Emitter::Rect;
  ps.rectSize = kScreenArea;
  ps.direction = direction;
  ps.angle = angle;
}

// The look of each kind at simulation speed 1: calm enough to play over, and each
// reads differently when the speed races up.
void Configure(ParticleSystem& ps, Node& node, BackgroundParticles kind, glm::vec2 lockCentre) {
  // Where a case uses a placing helper, the helper comes first because it sets position, emitter,
  // direction and angle; lines after it may then override them, as Petals does. What a case leaves
  // out keeps the component's default, and a new kind needs a case here to get any look of its
  // own.
  switch (kind) {
    case BackgroundParticles::Bubbles:
      FromBelow(ps, node, 24.f);
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 3.f;
      ps.lifetime = {14.f, 20.f};
      ps.startSpeed = {0.04f, 0.065f};
      ps.startSize = {0.02f, 0.065f};
      ps.startColors = {Hex("#FFFFFF", 0.45f), Hex("#D9C8FF", 0.4f), Hex("#FFC6EA", 0.36f)};
      ps.sizeOverLifetime = {0.8f, 1.15f};
      ps.alphaOverLifetime = {1.f, 0.35f};
      break;
    case BackgroundParticles::Sparkles:
      Anywhere(ps, 90.f, 360.f);
      ps.particleShape = Shape::Star;
      ps.rateOverTime = 10.f;
      ps.lifetime = {1.4f, 2.8f};
      ps.startSpeed = {0.002f, 0.008f};
      ps.startSize = {0.014f, 0.032f};
      ps.spin = {-70.f, 70.f};
      ps.startColors = {Hex("#FFFFFF"), Hex("#A8FFF4", 0.95f), Hex("#E6FFFB", 0.95f)};
      // Lit at once, then fading as they shrink: a twinkle.
      ps.sizeOverLifetime = {1.f, 0.f};
      ps.alphaOverLifetime = {1.f, 0.3f};
      break;
    case BackgroundParticles::Embers:
      FromBelow(ps, node, 36.f);
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 7.f;
      ps.lifetime = {7.f, 11.f};
      ps.startSpeed = {0.05f, 0.1f};
      ps.startSize = {0.012f, 0.03f};
      ps.gravity = {0.004f, 0.006f};
      ps.startColors = {Hex("#FFF1C1", 0.95f), Hex("#FFC46B", 0.9f), Hex("#FF8A5C", 0.85f)};
      ps.sizeOverLifetime = {1.f, 0.25f};
      ps.alphaOverLifetime = {1.f, 0.1f};
      break;
    case BackgroundParticles::Petals:
      // Carried down and to the right by a breeze, so they start further left.
      FromAbove(ps, node, 30.f);
      // Centred on -0.15 and 0.8 wide, the line runs from x -0.55 to 0.25. Heading -68 is 22
      // degrees to the right of straight down, so a petal on that heading drifts about 0.31 to the
      // right while it crosses the 0.76 of the screen's height, which the shift to the left makes
      // up for.
      node.localPosition.x = -0.15f;
      ps.rectSize.x = 0.8f;
      ps.direction = -68.f;
      ps.particleShape = Shape::Confetti;
      ps.rateOverTime = 2.6f;
      ps.lifetime = {18.f, 22.f};
      ps.startSpeed = {0.042f, 0.06f};
      ps.startSize = {0.018f, 0.03f};
      ps.startRotation = {0.f, 360.f};
      ps.spin = {-60.f, 60.f};
      ps.startColors = {Hex("#FFFFFF", 0.9f), Hex("#FFD1E1", 0.95f), Hex("#FFB3CB", 0.9f)};
      break;
    case BackgroundParticles::Stars:
      Anywhere(ps, 200.f, 30.f);
      ps.particleShape = Shape::Star;
      ps.rateOverTime = 6.f;
      ps.lifetime = {6.f, 11.f};
      ps.startSpeed = {0.006f, 0.016f};
      ps.startSize = {0.01f, 0.026f};
      ps.spin = {-20.f, 20.f};
      ps.startColors = {Hex("#FFFFFF"), Hex("#CFE0FF", 0.95f), Hex("#FFF1B8", 0.95f)};
      // Stars are born in view, so they grow from nothing and fade to nothing rather than popping
      // in and out.
      ps.sizeOverLifetime = {0.f, 1.f};
      ps.alphaOverLifetime = {1.f, 0.f};
      break;
    case BackgroundParticles::Hearts:
      Anywhere(ps, 90.f, 40.f);
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 6.f;
      ps.lifetime = {4.f, 7.f};
      ps.startSpeed = {0.015f, 0.03f};
      ps.startSize = {0.035f, 0.085f};
      ps.startColors = {Hex("#FFFFFF", 0.9f), Hex("#FFF0F6", 0.85f), Hex("#FF4F93", 0.5f)};
      ps.sizeOverLifetime = {0.3f, 1.f};
      ps.alphaOverLifetime = {1.f, 0.f};
      break;
    case BackgroundParticles::Fireflies:
      Anywhere(ps, 90.f, 360.f);
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 9.f;
      ps.lifetime = {2.5f, 5.f};
      ps.startSpeed = {0.008f, 0.022f};
      ps.startSize = {0.024f, 0.042f};
      ps.startColors = {Hex("#F6FF9E"), Hex("#FFF2A6"), Hex("#D4FF8A")};
      // Each lights up at once and dims away.
      ps.sizeOverLifetime = {1.f, 0.3f};
      ps.alphaOverLifetime = {1.f, 0.f};
      break;
    case BackgroundParticles::Glitter:
      FromAbove(ps, node, 30.f);
      ps.particleShape = Shape::Star;
      ps.rateOverTime = 6.f;
      ps.lifetime = {12.f, 18.f};
      ps.startSpeed = {0.04f, 0.06f};
      ps.startSize = {0.009f, 0.02f};
      ps.spin = {90.f, 200.f};
      ps.startColors = {Hex("#FFFFFF", 0.95f), Hex("#FFF3C4", 0.95f), Hex("#FFD45C", 0.95f)};
      ps.alphaOverLifetime = {1.f, 0.7f};
      break;
    case BackgroundParticles::Snow:
      FromAbove(ps, node, 26.f);
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 6.f;
      ps.lifetime = {18.f, 26.f};
      ps.startSpeed = {0.03f, 0.05f};
      ps.startSize = {0.012f, 0.032f};
      ps.gravity = {-0.002f, 0.f};
      ps.startColors = {Hex("#FFFFFF", 0.95f), Hex("#E8F4FF", 0.85f)};
      break;
    case BackgroundParticles::Confetti:
      FromAbove(ps, node, 50.f);
      ps.particleShape = Shape::Confetti;
      ps.rateOverTime = 4.f;
      ps.lifetime = {14.f, 18.f};
      ps.startSpeed = {0.04f, 0.065f};
      ps.startSize = {0.014f, 0.024f};
      ps.startRotation = {0.f, 360.f};
      ps.spin = {-180.f, 180.f};
      ps.startColors = {Hex("#FF5C8A"), Hex("#FFD23F"), Hex("#3EC6FF"), Hex("#7CF29A"), Hex("#B892FF")};
      break;
    case BackgroundParticles::Bokeh:
      Anywhere(ps, 90.f, 360.f);
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 2.f;
      ps.lifetime = {7.f, 11.f};
      ps.startSpeed = {0.004f, 0.012f};
      ps.startSize = {0.08f, 0.18f};
      ps.startColors = {Hex("#7FFFE1", 0.34f), Hex("#B59CFF", 0.34f), Hex("#FF9CE6", 0.3f)};
      ps.sizeOverLifetime = {0.3f, 1.f};
      ps.alphaOverLifetime = {1.f, 0.f};
      break;
    case BackgroundParticles::Warp:
      // Warp alone starts at the lock, from a circle of radius 0.03 around its centre, in place of
      // the screen-wide lines and areas of the other kinds.
      node.localPosition = {lockCentre, 0.f};
      ps.emitter = Emitter::Circle;
      ps.radius = 0.03f;
      ps.particleShape = Shape::SoftCircle;
      ps.rateOverTime = 18.f;
      ps.lifetime = {3.5f, 5.f};
      ps.startSpeed = {0.06f, 0.14f};
      ps.startSize = {0.008f, 0.02f};
      ps.startColors = {Hex("#FFFFFF", 0.95f), Hex("#9FE8FF", 0.9f), Hex("#D2B8FF", 0.9f)};
      // Small and faint at the centre, growing as they rush past: depth.
      ps.sizeOverLifetime = {0.2f, 2.f};
      ps.alphaOverLifetime = {0.15f, 1.f};
      break;
  }
}

// Child i's kind: band i's, the match's for the last, the declared order where the
// theme has no band i.
BackgroundParticles KindFor(std::size_t index, const Theme& theme) {
  // The last child is tested before the bands, so it stays the match's even if the theme has that
  // many bands. With twelve kinds and a theme of five bands, children 0 to 4 follow the bands, 5
  // to 10 take the enum value equal to their index, and 11 is the match's.
  if (index + 1 == kBackgroundParticleKinds) return theme.multiplayer().particles;
  if (index < theme.bands().size()) return theme.bands()[index].particles;
  return static_cast<BackgroundParticles>(index);
}

ParticleSystem& AddSystem(Node& parent, std::size_t index, BackgroundParticles kind, glm::vec2 lockCentre) {
  Node& node = parent.CreateChild("Particles " + std::to_string(index) + " " +
                                  std::string(BackgroundParticlesName(kind)));
  auto& ps = node.AddComponent<ParticleSystem>();
  ps.loop = true;
  ps.duration = 5.f;
  // Rate times longest lifetime bounds what a kind keeps alive at once. The highest is Snow with 6
  // * 26 = 156, so the cap of 400 does not cut these streams short.
  ps.maxParticles = 400;
  ps.sortingOrder = kParticlesSortingOrder;
  // Has to come before Play and the steps below, which emit with whatever settings they find.
  Configure(ps, node, kind, lockCentre);
  // Already full when first shown, as if it had been drifting all along.
  ps.Play();
  for (float t = 0.f; t < kPrewarmSeconds; t += kPrewarmStep) ps.Simulate(kPrewarmStep);
  node.SetActive(false);
  return ps;
}

// A sunburst: rays from just off the centre, wide and narrow in turn, bright there and
// gone at the rim.
void AddRays(Node& node) {
  constexpr int kRays = 16;
  constexpr float kInner = 0.015f;
  constexpr float kOuter = 0.55f;
  constexpr float kWideShare = 0.55f, kNarrowShare = 0.25f;  // of each ray's slice
  // One slice is 22.5 degrees. At the rim a wide ray fills 0.55 of it, about 12.4 degrees, and a
  // narrow one 0.25, about 5.6, both centred in the slice. An even ray count keeps wide and narrow
  // alternating where the last ray meets the first.
  const float slice = 2.f * std::numbers::pi_v<float> / kRays;
  std::vector<glm::vec2> points;
  for (int i = 0; i < kRays; ++i) {
    const float a = slice * static_cast<float>(i);
    const float half = slice * (i % 2 == 0 ? kWideShare : kNarrowShare) * 0.5f;
    // Three points per ray, 48 in all, make one outline. Ray 0 goes from the inner point at 0
    // degrees to the rim at about 5.1 and 17.4, and ray 1 starts back inside at 22.5. As the angle
    // keeps rising, the outline does not cross itself, which holds while both shares stay below 1.
    points.push_back(kInner * glm::vec2(std::cos(a), std::sin(a)));
    points.push_back(kOuter * glm::vec2(std::cos(a + slice * 0.5f - half), std::sin(a + slice * 0.5f - half)));
    points.push_back(kOuter * glm::vec2(std::cos(a + slice * 0.5f + half), std::sin(a + slice * 0.5f + half)));
  }
  auto& rays = node.AddComponent<engine::ShapeRenderer>();
  rays.shape = engine::ShapeRenderer::Polygon{std::move(points)};
  rays.gradient = engine::Gradient::Radial;
  rays.color = Hex("#FFFFFF", 0.11f);
  rays.gradientColor = Hex("#FFFFFF", 0.f);
  // Faint enough that a hard edge shows no steps.
  rays.feather = 0.f;
  rays.sortingOrder = kGodraySortingOrder;
}

GodraySpin& BuildGodray(engine::Scene& scene, glm::vec2 lockCentre) {
  Node& root = scene.CreateNode("Godray");
  root.localPosition = {lockCentre, 0.f};
  auto& glow = root.AddComponent<engine::ShapeRenderer>();
  glow.shape = engine::ShapeRenderer::Circle{0.24f};
  glow.gradient = engine::Gradient::Radial;
  glow.color = Hex("#FFFFFF", 0.22f);
  glow.gradientColor = Hex("#FFFFFF", 0.f);
  // One step under the rays; both stay under the particles, which draw at -10.
  glow.sortingOrder = kGodraySortingOrder - 1;
  Node& rays = root.CreateChild("Rays");
  AddRays(rays);
  auto& spin = root.AddComponent<GodraySpin>();
  // The turn goes to the child alone; the root keeps the position and carries the round glow.
  spin.godrayObject = &rays;
  return spin;
}

// The bars grow from the top and bottom edges; they hang from the holder's centre so
// the holder's own height, which the effect changes too, moves nothing.
void AddBar(Node& holder, const char* name, float edge) {
  Node& bar = ui::Node(holder, name, ui::kCentre, {0.f, edge * engine::Canvas::kReferenceSize.y * 0.5f},
                       {engine::Canvas::kReferenceSize.x, 0.f});
  // A bar starts with no height at its edge of the reference screen, edge being 1 for the top and
  // -1 for the bottom. The pivot sits on that edge, so added height spreads towards the middle
  // only.
  bar.rect.pivot = {0.5f, edge > 0.f ? 1.f : 0.f};
  ui::Panel(bar, Hex("#0B0A14"));
}

ExtraEffectsCanvas& BuildEffects(engine::Scene& scene) {
  Node& root = scene.CreateNode("Extra Effects Canvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = kEffectsCanvasSortOrder;

  Node& holder = ui::Fill(root, "Cinematic Bars");
  AddBar(holder, "Top Bar", 1.f);
  AddBar(holder, "Bottom Bar", -1.f);

  Node& flash = ui::Fill(root, "Flash");
  auto& flashGroup = flash.AddComponent<engine::CanvasGroup>();
  // Starts invisible and deaf to input; otherwise this white panel, on a canvas above the game,
  // would cover it and swallow the taps.
  flashGroup.alpha = 0.f;
  flashGroup.interactable = flashGroup.blocksRaycasts = false;
  ui::Panel(flash, Hex("#FFFFFF")).coversWindow = true;

  auto& effects = root.AddComponent<ExtraEffectsCanvas>();
  effects.cinematicBarsHolder = &holder;
  effects.flashCanvas = &flashGroup;
  return effects;
}

}  // namespace

GradientBackground& BuildBackdrop(engine::Scene& scene, const std::string& name, const ColorGradient& gradient,
                                  const std::vector<BackgroundParticles>& kinds, glm::vec2 lockCentre) {
  Node& root = scene.CreateNode(name);
  auto& quad = root.AddComponent<engine::GradientQuad>();
  quad.color = gradient.start;
  quad.topColor = gradient.end;
  quad.sortingOrder = kGradientSortingOrder;
  // Creation order fixes the child index, so child i is kinds[i]. A repeated kind gets a system of
  // its own, and an empty list leaves the plain gradient.
  for (std::size_t i = 0; i < kinds.size(); ++i) AddSystem(root, i, kinds[i], lockCentre);
  // Last: it collects the systems when it wakes.
  return root.AddComponent<GradientBackground>();
}

BackgroundParts BuildBackground(engine::Scene& scene, const Theme& theme, glm::vec2 lockCentre) {
  std::vector<BackgroundParticles> kinds;
  for (std::size_t i = 0; i < kBackgroundParticleKinds; ++i) kinds.push_back(KindFor(i, theme));
  // The theme needs at least one band here: KindFor copes with a short list, front() does not.
  GradientBackground& background = BuildBackdrop(scene, "Background", theme.bands().front().gradient, kinds, lockCentre);

  GodraySpin& godray = BuildGodray(scene, lockCentre);
  ExtraEffectsCanvas& effects = BuildEffects(scene);
  return {background, godray, effects};
}

}  // namespace SnapOpen

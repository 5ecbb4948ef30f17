/*
 * Builds the node tree of a hat: a shackle, the hat drawn on its seat, and the animators, poses
 * and burst that move it. BuildModel makes both kinds of model: Build returns it as drawn and
 * leaves Hat::Initialize to the caller, while BuildIcon initializes it and centres it on its
 * parent. The drawing of each hat comes from HatRecipes, looked up by model name, and is given a
 * HatDress to work with. The order in which nodes are made matters, because Hat::Initialize picks
 * parts by their place in the hierarchy.
 */
#include "hats/HatModels.h"

#include <functional>
#include <glm/gtc/matrix_inverse.hpp>
#include <limits>
#include <stdexcept>
#include <string>

#include "hats/Hat.h"
#include "hats/HatDress.h"
#include "hats/HatItem.h"
#include "hats/HatPath.h"
#include "hats/HatPose.h"
#include "hats/HatRecipes.h"
#include "hats/HatSketch.h"
#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"

namespace SnapOpen {

namespace {

using engine::Color;
using engine::Node;
using Fill = HatSketch::Fill;
using glm::vec2;

constexpr Color Hex(std::uint32_t rgb, float alpha = 1.f) { return HatSketch::Hex(rgb, alpha); }

constexpr float kLegX = HatModels::kLegX;
constexpr float kBar = 0.034f;  // the shackle's thickness
constexpr float kArchY = HatModels::kArchY;

void DrawShackle(const HatSketch& bar, bool classic, bool icon) {
  // The bar is centred on kLegX, so its outer and inner edges lie 0.017 to either side.
  const float ro = kLegX + kBar * 0.5f, ri = kLegX - kBar * 0.5f;
  // The right leg is the long one: it stays in the body when the shackle lifts.
  const float leftFoot = icon ? 0.012f : -0.02f, rightFoot = icon ? 0.012f : -0.12f;
  // One closed outline: up the outside of the left leg, over the arch, down the right leg, then
  // back along the inner edge with the arch's angles reversed.
  HatPath u({-ro, leftFoot});
  u.LineTo({-ro, kArchY})
      .ArcAround({0.f, kArchY}, {ro, ro}, 180.f, 0.f, 24)
      .LineTo({ro, rightFoot})
      .LineTo({ri, rightFoot})
      .LineTo({ri, kArchY})
      .ArcAround({0.f, kArchY}, {ri, ri}, 0.f, 180.f, 24)
      .LineTo({-ri, leftFoot});
  const Fill metal = classic ? Fill::Across(Hex(0xC9CDD6), Hex(0xF4F5F8)) : Fill::Across(Hex(0x8D96A8), Hex(0xE3E7EE));
  HatShape& steel = bar.Outline(u.points(), metal);
  std::vector<HatShape*> parts{&steel};
  // An icon ends both legs at the same height, and these discs round off the cut ends.
  if (icon) {
    parts.push_back(&bar.Circle({-kLegX, leftFoot}, kBar * 0.5f, metal.from));
    parts.push_back(&bar.Circle({kLegX, rightFoot}, kBar * 0.5f, metal.to));
  }
  // A bright line down the lit side and over the arch, as on a polished bar.
  const float shineX = -ro + kBar * 0.3f;
  parts.push_back(&bar.Line({shineX, leftFoot + 0.012f}, {shineX, kArchY}, 0.007f, Hex(0xFFFFFF, 0.7f)));
  parts.push_back(&bar.Arc({0.f, kArchY}, ro - kBar * 0.3f + 0.0035f, 0.007f, 180.f, -62.f, Hex(0xFFFFFF, 0.7f)));
  if (classic) {
    // One material for the whole bar, so the lock's tint reaches every part of it.
    steel.material = std::make_shared<engine::Material>();
    for (HatShape* p : parts) p->material = steel.material;
  }
}

// Hangs under the seat, so the burst starts from wherever the hat is. The colours are left to the
// recipe, which can also replace the default burst of 16 through HatDress::Sparkles.
engine::ParticleSystem& AddSparkles(Node& seat) {
  Node& node = seat.CreateChild("Sparkles");
  node.localPosition = {0.f, 0.06f, 0.f};
  auto& p = node.AddComponent<engine::ParticleSystem>();
  p.sortingOrder = HatModels::kSparkleOrder;
  p.particleShape = engine::ParticleSystem::ParticleShape::Star;
  p.duration = 1.f;
  p.bursts = {{0.f, 16}};
  p.lifetime = {0.45f, 0.9f};
  p.startSpeed = {0.12f, 0.32f};
  p.startSize = {0.014f, 0.03f};
  p.startRotation = {0.f, 360.f};
  p.spin = {-180.f, 180.f};
  p.gravity = {0.f, -0.3f};
  p.drag = 2.f;
  p.radius = 0.05f;
  p.sizeOverLifetime = {1.f, 0.2f};
  p.alphaOverLifetime = {1.f, 0.f};
  return p;
}

Hat& BuildModel(const HatItem& item, Node& parent, bool icon) {
  const HatRecipes::Recipe draw = HatRecipes::Find(item.model);
  // Checked before any node is created, so a failed build leaves the parent untouched.
  if (!draw) throw std::invalid_argument("no hat model is drawn as \"" + item.model + "\"");
  const bool classic = item.model.empty();

  Node& root = parent.CreateChild(item.id.empty() ? std::string("Hat") : item.id);
  Hat& hat = root.AddComponent<Hat>();
  hat.eventHat = item.eventHat;
  hat.animated = item.animated;
  hat.goldMat = HatModels::GoldMaterial();
  // The root's animator comes before the one under "Deluxe" in a depth-first walk. Hat::Initialize
  // relies on that: index 0 is the Basic variant and index 1 the Rare or Gold one.
  auto& animator = root.AddComponent<engine::Animator>();
  auto& pose = root.AddComponent<HatPose>();

  // The shackle turns about its right leg, where its pivot stands.
  Node& pivot = root.CreateChild("Shackle");
  pivot.localPosition = {kLegX, 0.f, 0.f};
  Node& bar = pivot.CreateChild("Bar");
  // Cancels the pivot's shift, so at rest the shackle is still drawn around x 0, midway between
  // its legs.
  bar.localPosition = {-kLegX, 0.f, 0.f};
  DrawShackle(HatSketch(bar, HatModels::kShackleOrder), classic, icon);
  Node& seat = bar.CreateChild("Hat");
  seat.localPosition = {0.f, HatModels::kSeatY, 0.f};
  Node& body = seat.CreateChild("Body");
  pose.Bind(animator, pivot, seat, body);
  // With no particle system in the tree, Hat::Initialize finds no burst and Pop plays none.
  engine::ParticleSystem* sparkle = classic ? nullptr : &AddSparkles(seat);

  HatPose* deluxe = nullptr;
  if (item.eventHat) {
    // Holds only a second animator and pose. Both poses are bound to the same pivot, seat and
    // body, so the hat is drawn once and either variant can move it.
    Node& variant = root.CreateChild("Deluxe");
    auto& second = variant.AddComponent<engine::Animator>();
    deluxe = &variant.AddComponent<HatPose>();
    deluxe->Bind(second, pivot, seat, body);
  }

  // The recipe runs before the grander dress is adjusted, so the changes below build on its
  // values: a squash it set to 0.2 becomes 0.26, and a turn count other than 0 is kept.
  draw(HatDress{HatSketch(body, HatModels::kHatOrder), pose, deluxe, sparkle});
  if (deluxe) {
    // The grander dress: higher, bouncier, with a whole turn.
    deluxe->hop += 0.02f;
    deluxe->squash *= 1.3f;
    if (deluxe->turns == 0.f) deluxe->turns = 1.f;
  }
  return hat;
}

// Bounds of every shape under `root`, in the root's space.
void ShapeBounds(Node& root, vec2& min, vec2& max) {
  // Starting with the bounds inside out makes the first corner replace both.
  min = vec2(std::numeric_limits<float>::max());
  max = vec2(std::numeric_limits<float>::lowest());
  // Takes the root's own placement out of the result. The root's world matrix must be invertible,
  // so no ancestor may be scaled to zero at this point.
  const glm::mat4 toRoot = glm::inverse(root.WorldMatrix());
  std::function<void(Node&)> visit = [&](Node& n) {
    const glm::mat4 m = toRoot * n.WorldMatrix();
    for (const auto& c : n.components()) {
      auto* shape = dynamic_cast<engine::ShapeRenderer*>(c.get());
      if (!shape) continue;
      vec2 lo, hi;
      shape->LocalBounds(lo, hi);
      // All four corners are needed because a part may be rotated: for a square from -1 to 1
      // turned by 45 degrees, `lo` and `hi` alone would give a width of 0 instead of about 2.83.
      for (vec2 corner : {lo, hi, vec2{lo.x, hi.y}, vec2{hi.x, lo.y}}) {
        const vec2 p = vec2(m * glm::vec4(corner, 0.f, 1.f));
        min = glm::min(min, p);
        max = glm::max(max, p);
      }
    }
    for (std::size_t i = 0; i < n.childCount(); ++i) visit(n.GetChild(i));
  };
  visit(root);
}

}  // namespace

// The same lookup as in BuildModel, so a model name accepted by the catalogue's check will not
// make a build throw.
bool HatModels::Has(std::string_view model) { return HatRecipes::Find(model) != nullptr; }

std::vector<std::string_view> HatModels::Names() { return HatRecipes::Names(); }

Hat& HatModels::Build(const HatItem& item, engine::Node& parent) { return BuildModel(item, parent, false); }

Hat& HatModels::BuildIcon(const HatItem& item, engine::Node& parent) {
  Hat& hat = BuildModel(item, parent, true);
  // Done here because an icon has no lock animator to do it; this is what puts the gold material
  // on a Gold hat's icon.
  hat.Initialize(item.rarity);
  Node& root = hat.node();
  vec2 min, max;
  ShapeBounds(root, min, max);
  // Moves the middle of the bounds to the parent's origin: bounds from (-0.1, 0) to (0.1, 0.3) put
  // the root at (0, -0.15). Parts that HatDress::Reveal scaled to zero count only as a point.
  root.localPosition = {-(min + max) * 0.5f, 0.f};
  return hat;
}

// Each call makes a new material, so changing one hat's gold does not touch another's.
engine::MaterialRef HatModels::GoldMaterial() {
  auto gold = std::make_shared<engine::Material>();
  gold->SetColor(HatShape::kGoldShadow, Hex(0x7A3E00));
  gold->SetColor(HatShape::kGoldMid, Hex(0xF0A21A));
  gold->SetColor(HatShape::kGoldLight, Hex(0xFFE89A));
  return gold;
}

}  // namespace SnapOpen

/*
 * Builds hat models from the shipped catalogue and measures them: size, drawing order, materials,
 * the pop animation and the icons. The helpers walk a node tree to collect components, bounds or
 * transforms, and the tests compare those in the holder's or the cell's coordinates. A hat is
 * built with Build, dressed with Initialize and only then popped, and time moves only when the
 * test advances the engine. No lock is needed, as a plain node serves as the holder.
 */
#include "hats/HatModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_inverse.hpp>
#include <limits>
#include <map>

#include "hats/Hat.h"
#include "hats/HatDatabase.h"
#include "hats/HatPose.h"
#include "hats/HatShape.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/TweenManager.h"

namespace SnapOpen {
namespace {

using engine::Node;

// Collects the components of type T, or of a type derived from it, in the whole subtree. A node
// comes before its children and children come in order, so front() is the first one met from the
// root.
template <class T>
std::vector<T*> All(Node& root) {
  std::vector<T*> found;
  std::function<void(Node&)> visit = [&](Node& n) {
    for (const auto& c : n.components())
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    for (std::size_t i = 0; i < n.childCount(); ++i) visit(n.GetChild(i));
  };
  visit(root);
  return found;
}

struct Bounds {
  // Starts inside out, so the first point sets both ends; a subtree without shapes stays that way.
  // lowest() is needed because min() of a float is the smallest positive value.
  glm::vec2 min{std::numeric_limits<float>::max()}, max{std::numeric_limits<float>::lowest()};
};

// Every shape of the subtree, in `space`'s coordinates.
Bounds ShapeBounds(Node& root, Node& space) {
  Bounds b;
  const glm::mat4 toSpace = glm::inverse(space.WorldMatrix());
  std::function<void(Node&)> visit = [&](Node& n) {
    for (auto* shape : All<engine::ShapeRenderer>(n)) {
      // All(n) returns the shapes of the whole subtree. Only the node's own are taken here, as the
      // children are visited in their turn.
      if (&shape->node() != &n) continue;
      glm::vec2 lo, hi;
      shape->LocalBounds(lo, hi);
      // All four corners are needed once a node is rotated. A unit square turned by 45 degrees has
      // lo and hi at x = 0, while the other two corners reach about 0.71 to either side.
      for (glm::vec2 c : {lo, hi, glm::vec2{lo.x, hi.y}, glm::vec2{hi.x, lo.y}}) {
        glm::vec2 p = glm::vec2(toSpace * n.WorldMatrix() * glm::vec4(c, 0.f, 1.f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
      }
    }
    for (std::size_t i = 0; i < n.childCount(); ++i) visit(n.GetChild(i));
  };
  visit(root);
  return b;
}

// Goes from the node's coordinates to world and then into the target space. The fourth component
// of 1 makes translations count.
glm::vec2 PointIn(Node& from, glm::vec2 p, Node& space) {
  return glm::vec2(glm::inverse(space.WorldMatrix()) * from.WorldMatrix() * glm::vec4(p, 0.f, 1.f));
}

struct Pose {
  glm::vec3 position, euler, scale;
};
// Keyed by node address, so a snapshot can be compared only while the same nodes are alive.
std::map<Node*, Pose> Transforms(Node& root) {
  std::map<Node*, Pose> out;
  std::function<void(Node&)> visit = [&](Node& n) {
    out[&n] = {n.localPosition, n.localEulerAngles, n.localScale};
    for (std::size_t i = 0; i < n.childCount(); ++i) visit(n.GetChild(i));
  };
  visit(root);
  return out;
}

// The engine is declared first because the members after it are created from it, in this order.
class HatModelsTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::TweenManager& tweens = engine.AddService<engine::TweenManager>();
  engine::Scene& scene = engine.scenes().CreateScene("lock");
  Node& holder = scene.CreateNode("Hat Holder");
  std::shared_ptr<HatDatabase> db = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
};

TEST_F(HatModelsTest, EveryCatalogueHatBuildsAModelTheLockCanWear) {
  for (const HatItem& item : db->hatList()) {
    SCOPED_TRACE(item.id);
    Hat& hat = HatModels::Build(item, holder);
    Node& root = hat.node();
    EXPECT_EQ(root.parent(), &holder);
    EXPECT_EQ(root.GetComponent<Hat>(), &hat);
    EXPECT_EQ(hat.eventHat, item.eventHat);
    EXPECT_EQ(hat.animated, item.animated);
    // An event hat carries a second animator besides the one found on the other hats.
    EXPECT_EQ(All<engine::Animator>(root).size(), item.eventHat ? 2u : 1u);

    // It fits on the lock: within the hat's room above the holder, legs in the body.
    const Bounds b = ShapeBounds(root, holder);
    EXPECT_LE(b.max.x - b.min.x, 0.27f);
    EXPECT_LE(b.max.y, 0.27f);
    EXPECT_LT(b.min.y, 0.f);
    for (auto* shape : All<engine::ShapeRenderer>(root)) {
      // The shackle is told apart from the hat by its node name "Bar", and its shapes have a
      // drawing order of their own.
      const int expected = shape->node().name() == "Bar" ? HatModels::kShackleOrder : HatModels::kHatOrder;
      EXPECT_EQ(shape->sortingOrder, expected);
    }

    hat.Initialize(ItemRarity::Gold);
    for (auto* shape : All<engine::ShapeRenderer>(root)) ASSERT_EQ(shape->material, hat.goldMat);
    EXPECT_TRUE(HatShape::IsGold(*hat.goldMat));
    // Removes the hat before the next one is built under the same holder. The step that follows
    // passes no time.
    root.Destroy();
    engine.Step(0.f);
  }
}

TEST_F(HatModelsTest, ClassicShackleIsOnePartTheLockTints) {
  Hat& hat = HatModels::Build(db->GetClassic(), holder);
  hat.Initialize(ItemRarity::Basic);
  ASSERT_NE(hat.render, nullptr);
  EXPECT_EQ(hat.particle, nullptr);
  const auto shapes = All<engine::ShapeRenderer>(hat.node());
  EXPECT_EQ(shapes.front(), hat.render);
  // The lock sets "_Tint" on the render's material; every part of the bar shares it.
  for (auto* shape : shapes) EXPECT_EQ(shape->material, hat.render->material);
  hat.render->material->SetColor("_Tint", engine::Color::FromHex("#FF0000"));
  // Red has no green in it, so a green of 0 on the last shape shows that the tint set through the
  // first one reached it.
  EXPECT_EQ(shapes.back()->FinalColor(1.f).g, 0.f);
}

// Popped, the shackle opens like a padlock's: the short left leg leaves the body while
// the long right one stays in; unpopped, every part settles exactly where it was built.
TEST_F(HatModelsTest, PopOpensTheShackleAndUnPopPutsEverythingBack) {
  for (const char* id : {"classic_hat", "top_hat", "propeller_hat", "frog_hat", "rocket_hat", "crown_hat"}) {
    SCOPED_TRACE(id);
    Hat& hat = HatModels::Build(db->GetHatItem(id), holder);
    hat.Initialize(ItemRarity::Rare);
    Node& bar = *hat.node().Find("Bar");
    // Taken after Initialize and before Pop, so it is the dressed, closed state that UnPop must
    // restore.
    const auto built = Transforms(hat.node());

    hat.Pop();
    engine.Advance(1.f);
    // The three points are given in the bar's own coordinates: the end of the left leg, the end of
    // the longer right leg and the top of the arch.
    EXPECT_GT(PointIn(bar, {-0.07f, -0.02f}, holder).y, 0.03f);
    EXPECT_LT(PointIn(bar, {0.07f, -0.12f}, holder).y, -0.02f);
    EXPECT_GT(PointIn(bar, {0.f, 0.16f}, holder).y, 0.2f);

    hat.UnPop();
    engine.Advance(1.f);
    for (const auto& [node, pose] : Transforms(hat.node())) {
      // at() throws if a node turned up that was not there when the snapshot was taken.
      const Pose& was = built.at(node);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(pose.position[axis], was.position[axis], 1e-4f) << node->name();
        // Angles are compared modulo a full turn: 360 against 0 counts as no difference, where
        // plain subtraction would give 360.
        EXPECT_NEAR(std::remainder(pose.euler[axis] - was.euler[axis], 360.f), 0.f, 1e-2f) << node->name();
        EXPECT_NEAR(pose.scale[axis], was.scale[axis], 1e-4f) << node->name();
      }
    }
    hat.node().Destroy();
    engine.Step(0.f);
  }
}

TEST_F(HatModelsTest, EventHatShowsItsGranderPartsOnlyInItsRareAndGoldDress) {
  const HatItem& rocket = db->GetHatItem("rocket_hat");
  ASSERT_TRUE(rocket.eventHat);
  for (ItemRarity rarity : {ItemRarity::Basic, ItemRarity::Gold}) {
    Hat& hat = HatModels::Build(rocket, holder);
    hat.Initialize(rarity);
    Node& flame = *hat.node().Find("Flame");
    // The flame starts at scale 0 in both dresses, so what the pop does to it is the only
    // difference tested.
    EXPECT_EQ(flame.localScale.x, 0.f);
    hat.Pop();
    engine.Advance(1.f);
    if (rarity == ItemRarity::Basic) {
      EXPECT_EQ(flame.localScale.x, 0.f);
    } else {
      EXPECT_GT(flame.localScale.x, 1.f);
    }
    hat.node().Destroy();
    engine.Step(0.f);
  }
}

TEST_F(HatModelsTest, IconIsCentredAndDressedForItsRarity) {
  for (const char* id : {"classic_hat", "wizard_hat", "goldencrown_hat"}) {
    SCOPED_TRACE(id);
    const HatItem& item = db->GetHatItem(id);
    // The cell is both the parent and the frame of measurement, so the centring is checked
    // relative to the cell, wherever that lies in the scene.
    Node& cell = scene.CreateNode("Cell");
    Hat& icon = HatModels::BuildIcon(item, cell);
    const Bounds b = ShapeBounds(icon.node(), cell);
    // The two edges add up to zero only if they lie equally far on either side of the cell's
    // origin.
    EXPECT_NEAR(b.min.x + b.max.x, 0.f, 1e-3f);
    EXPECT_NEAR(b.min.y + b.max.y, 0.f, 1e-3f);
    EXPECT_LE(std::max(b.max.x - b.min.x, b.max.y - b.min.y), HatModels::kIconSize);
    // BuildIcon takes the rarity from the item, with no call to Initialize here. The gold material
    // must be on the shapes of a Gold hat and on no others.
    const bool gold = item.rarity == ItemRarity::Gold;
    for (auto* shape : All<engine::ShapeRenderer>(icon.node()))
      EXPECT_EQ(shape->material == icon.goldMat, gold);
  }
}

TEST(HatShapeTest, GoldMaterialTurnsAnyColourToGoldOfTheSameLightness) {
  const auto gold = HatModels::GoldMaterial();
  // Blue is the strongest channel going in and must be the weakest coming out, while the alpha of
  // 0.5 passes through unchanged.
  const engine::Color blue = engine::Color::FromHex("#2463C9").WithAlpha(0.5f);
  const engine::Color gilded = HatShape::Gild(blue, *gold);
  EXPECT_GT(gilded.r, gilded.g);
  EXPECT_GT(gilded.g, gilded.b);
  EXPECT_EQ(gilded.a, 0.5f);
  // Lighter in, lighter out: shading survives the gilding.
  EXPECT_GT(HatShape::Gild(engine::Color::FromHex("#FFFFFF"), *gold).g, HatShape::Gild(engine::Color::FromHex("#303030"), *gold).g);
  // A default material is not the gold one, so the colour comes back as it was.
  EXPECT_EQ(HatShape::Gild(blue, engine::Material{}), blue);
}

}  // namespace
}  // namespace SnapOpen

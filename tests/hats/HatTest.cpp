/*
 * Checks how a hat picks its working parts from a model's hierarchy and what popping then does
 * with them. Initialize searches the active nodes for an animator, a burst, a tintable shape and
 * the shapes to turn gold, guided by the rarity and the eventHat and animated flags. Pop and UnPop
 * then act on the parts that were found, so the flags must be set before Initialize and Initialize
 * must run before Pop. The tests share one small model and differ in its flags and in which nodes
 * are switched off.
 */
#include "hats/Hat.h"

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"

namespace SnapOpen {
namespace {

using engine::Animator;
using engine::Node;
using engine::ParticleSystem;
using engine::ShapeRenderer;

// A model as an author would lay one out: the root's animator first, then a variant
// with its own animator, a burst and shapes spread over the hierarchy.
class HatTest : public ::testing::Test {
 protected:
  // The members are built in the order they are declared, and that order is the layout under test:
  // it decides which animator is first, which shape is first and which child has which index.
  // Reordering them changes the expected results.
  engine::Engine engine;
  engine::Scene& scene = engine.scenes().CreateScene("hats");
  Node& root = scene.CreateNode("model");
  Hat& hat = root.AddComponent<Hat>();
  Animator& first = root.AddComponent<Animator>();
  Node& shackle = root.CreateChild("Shackle");
  ShapeRenderer& bar = shackle.AddComponent<ShapeRenderer>();
  Node& variant = root.CreateChild("Variant");
  Animator& second = variant.AddComponent<Animator>();
  ShapeRenderer& brim = variant.CreateChild("Brim").AddComponent<ShapeRenderer>();
  ParticleSystem& burst = variant.CreateChild("Burst").AddComponent<ParticleSystem>();
  // Both shapes wear this one material, so a swap to gold shows up as a changed pointer.
  engine::MaterialRef own = std::make_shared<engine::Material>();

  void SetUp() override {
    hat.goldMat = std::make_shared<engine::Material>();
    // Five particles at time zero, so a count can be read straight after Pop without running a
    // frame.
    burst.bursts = {{0.f, 5}};
    bar.material = own;
    brim.material = own;
  }
};

// The burst exists in the model, yet a Basic hat must leave it alone; the plain isPopped flag is
// all that Pop changes.
TEST_F(HatTest, BasicEventHatTakesTheFirstAnimatorAndNoBurst) {
  hat.eventHat = true;
  hat.Initialize(ItemRarity::Basic);
  EXPECT_EQ(hat.animator, &first);
  EXPECT_EQ(hat.particle, nullptr);
  EXPECT_EQ(bar.material, own);

  hat.Pop();
  EXPECT_TRUE(first.GetBool("isPopped"));
  EXPECT_FALSE(second.GetBool("isPopped"));
  EXPECT_FALSE(burst.isPlaying());
}

// An event hat above Basic moves on to the variant's animator, leaving the root's one unused.
TEST_F(HatTest, GoldEventHatTakesTheSecondAnimatorABurstAndGoldEverywhere) {
  hat.eventHat = true;
  hat.Initialize(ItemRarity::Gold);
  EXPECT_EQ(hat.animator, &second);
  EXPECT_EQ(hat.particle, &burst);
  EXPECT_EQ(bar.material, hat.goldMat);
  EXPECT_EQ(brim.material, hat.goldMat);
  EXPECT_EQ(burst.material, nullptr);  // bursts are not shapes

  hat.Pop();
  EXPECT_TRUE(second.GetBool("isPopped"));
  EXPECT_TRUE(burst.isPlaying());
  EXPECT_EQ(burst.particleCount(), 5u);
  hat.UnPop();
  EXPECT_FALSE(second.GetBool("isPopped"));
}

// Without eventHat, a higher rarity adds the burst but doesn't change the animator. The gold
// material is set in SetUp, so keeping the own material shows that Rare doesn't apply it.
TEST_F(HatTest, RarePlainHatTakesTheFirstAnimatorAndABurstAndKeepsItsMaterials) {
  hat.animated = true;
  hat.Initialize(ItemRarity::Rare);
  EXPECT_EQ(hat.animator, &first);
  EXPECT_EQ(hat.particle, &burst);
  EXPECT_EQ(bar.material, own);
  EXPECT_EQ(brim.material, own);
  EXPECT_EQ(hat.render, nullptr);  // animated models have no part for the lock to tint
}

TEST_F(HatTest, RenderIsTheFirstShapeOfAModelThatIsNotAnimated) {
  hat.animated = false;
  hat.Initialize(ItemRarity::Basic);
  // Shackle was created before Variant, so its bar is met before the brim.
  EXPECT_EQ(hat.render, &bar);
}

// The root's animator and the variant stay active, so the second animator is still found while the
// burst and the bar are passed over.
TEST_F(HatTest, SearchesSkipWhatIsInactive) {
  shackle.SetActive(false);
  variant.GetChild(1).SetActive(false);  // the burst
  hat.eventHat = true;
  hat.Initialize(ItemRarity::Gold);
  EXPECT_EQ(hat.animator, &second);
  EXPECT_EQ(hat.particle, nullptr);
  EXPECT_EQ(bar.material, own);  // not reached
  EXPECT_EQ(brim.material, hat.goldMat);
}

TEST_F(HatTest, MissingPartsLeavePopWithJustTheFlag) {
  // Hides the second animator and the burst together. The event hat doesn't fall back to the
  // root's animator, so its animator is null.
  variant.SetActive(false);
  hat.eventHat = true;
  hat.Initialize(ItemRarity::Rare);  // no second animator to be had
  EXPECT_EQ(hat.animator, nullptr);
  EXPECT_EQ(hat.particle, nullptr);
  hat.Pop();  // nothing to drive, nothing to play
  hat.UnPop();

  // Initialises the same hat again with other flags: the earlier null animator must be replaced.
  // Only the burst is hidden now, so Pop has a flag to set but nothing to play.
  variant.SetActive(true);
  variant.GetChild(1).SetActive(false);
  hat.eventHat = false;
  hat.Initialize(ItemRarity::Rare);
  hat.Pop();
  EXPECT_TRUE(first.GetBool("isPopped"));
}

}  // namespace
}  // namespace SnapOpen

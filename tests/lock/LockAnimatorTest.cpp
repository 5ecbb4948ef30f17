/*
 * Runs a built lock's animator on a hand-stepped clock at 60 frames a second and checks when
 * things happen and what state is left behind. Each test starts an animation, steps frames until a
 * flag, counter or scale changes, and compares the elapsed engine time with the expected delay.
 * SetUp builds the lock and counts pop endings in popEnds. MasterManager flags and
 * LockUtils::stats are static and outlast a test, so the flags are reset on both sides of it and
 * the one test that changes stats restores them.
 */
#include "lock/LockAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <utility>
#include <variant>

#include "app/MasterManager.h"
#include "hats/Hat.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/tween/TweenManager.h"
#include "scenes/LockBuilder.h"

namespace SnapOpen::testing {
namespace {

constexpr float kFrame = 1.f / 60.f;

class LockAnimatorTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  std::shared_ptr<HatDatabase> hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
  Lock* lock = nullptr;
  LockAnimator* animator = nullptr;
  int popEnds = 0;

  void SetUp() override {
    MasterManager::ResetFlags();
    engine::Random::InitState(77);
    engine.AddService<engine::TweenManager>();
    engine::Scene& scene = engine.scenes().CreateScene("test");
    lock = &BuildLock(scene.CreateNode("World"), LockBuildOptions{"Local Lock", false, false});
    animator = lock->animator;
    animator->popSequenceEnd.AddListener([this] { ++popEnds; });
  }
  void TearDown() override { MasterManager::ResetFlags(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  // Seconds until `done` holds, stepping frames.
  double SecondsUntil(const std::function<bool()>& done, double limit = 5.0) {
    // The condition is tested before the first step, so one that already holds gives 0. A wait
    // that runs beyond `limit` gives -1, which fails the time comparisons made on the result
    // instead of hanging the test.
    const double start = engine.time().time;
    while (!done()) {
      Step();
      if (engine.time().time - start > limit) return -1.0;
    }
    return engine.time().time - start;
  }
};

TEST_F(LockAnimatorTest, PopEndsOnceAfterOnePointOneSecondsOrTwoPointOneWithARareHat) {
  struct Case {
    const char* hat;
    ItemRarity rarity;
    double expected;
  } cases[] = {{"classic_hat", ItemRarity::Basic, 1.1}, {"wizard_hat", ItemRarity::Rare, 2.1}};
  for (const auto& c : cases) {
    HatItem& hat = hats->GetHatItem(c.hat);
    // The rarity is written onto the hat itself, so the expected pop length does not depend on
    // what the assets say about it.
    hat.rarity = c.rarity;
    lock->Initialize(GameMode::Classic, 3, &hat);
    popEnds = 0;
    animator->SnapOpen();
    EXPECT_NEAR(SecondsUntil([&] { return popEnds > 0; }), c.expected, 0.02) << c.hat;
    // 200 frames are about 3.3 s, longer than the longer pop of 2.1 s, so a second end event from
    // the same pop would be counted here.
    Step(200);
    EXPECT_EQ(popEnds, 1) << c.hat;
    EXPECT_FLOAT_EQ(animator->rotationDuration, 0.4f);
  }
}

TEST_F(LockAnimatorTest, MemoryMarkerShowsBrieflyAfterAHitAndReturnsOnAMiss) {
  lock->Initialize(GameMode::Memory, 5, &hats->GetClassic());
  Step(20);
  engine::Node& face = *animator->goalFace;
  EXPECT_FLOAT_EQ(face.localScale.x, 1.f);  // the first goal of a level stays visible

  animator->SetGoalPosition([] {}, false, true);
  const double start = engine.time().time;
  // -1 means not seen yet. Each time is stored once, at the first frame that meets its condition,
  // and goneAt can be set only after shrinkFrom.
  double shrinkFrom = -1, goneAt = -1;
  float last = face.localScale.x;
  while (engine.time().time - start < 0.6) {
    Step();
    const double t = engine.time().time - start;
    // Scale changes in the first 0.2 s are passed over, so what is timed is the later hiding. It
    // is expected to begin at 0.35 s and take 0.1 s, hence 0.45 s below; the 0.02 s tolerance is
    // just over one frame.
    if (t > 0.2 && shrinkFrom < 0 && face.localScale.x < last - 1e-4f) shrinkFrom = t;
    if (shrinkFrom > 0 && goneAt < 0 && face.localScale.x <= 1e-4f) goneAt = t;
    last = face.localScale.x;
  }
  EXPECT_NEAR(shrinkFrom, 0.35, 0.02);
  EXPECT_NEAR(goneAt, 0.45, 0.02);

  animator->ShakeLock();
  Step(10);
  EXPECT_FLOAT_EQ(face.localScale.x, 1.f);

  // Other modes never hide it, and Memory keeps a goal placed without `hide`.
  lock->Initialize(GameMode::Classic, 5, &hats->GetClassic());
  animator->SetGoalPosition([] {}, false, true);
  Step(40);
  EXPECT_FLOAT_EQ(face.localScale.x, 1.f);
}

// The dot is drawn exactly as wide as the tap window, whatever window the title data
// sets: a touch with the needle on the dot's edge hits, a little beyond it misses.
TEST_F(LockAnimatorTest, GoalDotEdgesAreTheEdgesOfTheTapWindow) {
  for (float window : {11.f, 6.f, 20.f}) {
    LockUtils::stats.checkBuffer = window;
    lock->Initialize(GameMode::Classic, 3, &hats->GetClassic());
    Step(20);  // the first goal's marker is placed and sized
    const engine::Node& dot = *animator->goalDot;
    const auto& circle = std::get<engine::ShapeRenderer::Circle>(dot.GetComponent<engine::ShapeRenderer>()->shape);
    const glm::mat4 world = dot.WorldMatrix();
    // The first column of the world matrix carries the x scale, so its length turns the circle's
    // local radius into world units.
    const float radius = circle.radius * glm::length(glm::vec3(world[0]));
    const float distance = glm::distance(glm::vec3(world[3]), lock->goalVisual->WorldPosition());
    // Half the angle the dot covers seen from the pivot, up to the line that just touches its rim.
    // At distance 1 a window of 11 degrees needs a radius of sin 11°, about 0.19.
    const float edge = glm::degrees(std::asin(radius / distance));
    EXPECT_NEAR(edge, window, 0.01f);

    const std::pair<float, bool> touches[] = {{edge - 0.01f, true}, {-(edge - 0.01f), true}, {edge + 0.5f, false}};
    for (auto [offset, hits] : touches) {
      lock->Initialize(GameMode::Classic, 3, &hats->GetClassic());
      lock->StartGame();
      // Both angles are set by hand after StartGame with no frame in between, so CheckGoal judges
      // exactly these. With a window of 11 the dial stands at 50.99, 29.01 and 51.5 against a goal
      // at 40: hit, hit, miss.
      lock->goalAngle = 40.f;
      lock->dialAngle = LockUtils::NormalizeAngle(40.f + offset);
      lock->CheckGoal();
      EXPECT_EQ(lock->currentCorrectTaps, hits ? 1 : 0) << "window " << window << ", " << offset << " off the centre";
      EXPECT_EQ(lock->isPlaying, hits);
    }
  }
  LockUtils::stats = LockStats{};
}

TEST_F(LockAnimatorTest, NextLockClearsTheTransitionFlagFourTenthsIn) {
  // No round was won here, so the flag is raised by hand; otherwise the wait below would return 0
  // at once.
  MasterManager::isTransitioningToNewLevel = true;
  bool renewed = false;
  animator->NextLock([&] { renewed = true; }, nullptr);
  const double cleared = SecondsUntil([] { return !MasterManager::isTransitioningToNewLevel; });
  EXPECT_NEAR(cleared, 0.4, 0.02);
  EXPECT_TRUE(renewed);  // the new lock was set up 0.3 s in, before the flag cleared
  Step(30);
  EXPECT_NEAR(animator->lockParent->localPosition.x, 0.f, 1e-4);
  EXPECT_NEAR(animator->lockParent->localEulerAngles.y, 0.f, 1e-3);
}

TEST_F(LockAnimatorTest, ClassicHatIsTheFifthTintedPartOnlyWhileWorn) {
  HatItem& classic = hats->GetHatItem("classic_hat");
  animator->Initialize(&classic, GameMode::Classic);
  // Initialising twice with the same hat shows that wearing it again replaces the fifth part and
  // does not add a sixth.
  animator->Initialize(&classic, GameMode::Classic);
  ASSERT_EQ(animator->lockMats.size(), 5u);
  EXPECT_EQ(animator->lockMats[4], static_cast<engine::Graphic*>(animator->hatAnimator->render));

  animator->Initialize(&hats->GetHatItem("top_hat"), GameMode::Classic);
  EXPECT_EQ(animator->lockMats.size(), 4u);
  EXPECT_EQ(animator->lastHat, &hats->GetHatItem("top_hat"));
  // The children are counted after one frame, so the old model need not vanish inside Initialize
  // itself.
  Step();
  EXPECT_EQ(animator->hatHolder->childCount(), 1u);  // the old model has gone
}

TEST_F(LockAnimatorTest, DisplayLockOpensOnceAtATimeAndSettles) {
  animator->isInGameLock = false;
  // A resting scale other than 1 shows that the animation returns to the scale it found, which is
  // checked at the end.
  animator->lockParent->localScale = glm::vec3(2000.f);
  int starts = 0;
  animator->popSequenceStart.AddListener([&] { ++starts; });
  animator->SetNewLockTop(&hats->GetHatItem("party_hat"), true);
  animator->AnimateLockOpening();  // ignored while the first one runs
  EXPECT_EQ(MasterManager::currentHat, &hats->GetHatItem("party_hat"));
  Step(3);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(animator->isAnimating);
  EXPECT_GT(SecondsUntil([&] { return !animator->isAnimating; }), 1.0);
  Step(120);
  EXPECT_NEAR(animator->lockParent->localScale.x, 2000.f, 1e-2);
  EXPECT_EQ(popEnds, 0);
}

}  // namespace
}  // namespace SnapOpen::testing

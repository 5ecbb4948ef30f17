// An opponent lock on its own, on the manual clock: how it takes a passed goal, its
// miss chance, the placing texts, and the fixed-seed test bench.
#include <gtest/gtest.h>

#include "app/AssetsDir.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/LockAnimator.h"
#include "lock/LockUtils.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/PlacingText.h"
#include "multiplayer/RandomizeAttempt.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/tween/TweenManager.h"
#include "scenes/MatchBuilder.h"

namespace SnapOpen::testing {
namespace {

constexpr float kFrame = 1.f / 60.f;

// The locks are raw pointers to components of the bench scene, which the engine owns, so they are
// good only while that scene is loaded.
class MultiplayerLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MasterManager::ResetFlags();
    // The flag is static and would carry over into the next test, so it is reset before and after
    // each one and set before the scene is built.
    MasterManager::isMultiplayer = true;
    engine.AddService<engine::TweenManager>();
    LockUtils::GenerateGoals(999, false, 0);
    engine.scenes().Register(1, "bench", [this](engine::Scene& scene) {
      engine::Node& holder = scene.CreateNode("Holder");
      for (int i = 0; i < 3; ++i) locks.push_back(&BuildOpponentLock(holder));
      auto& bench = scene.CreateNode("Bench").AddComponent<RandomizeAttempt>();
      bench.hats = hats.get();
      bench.locks = locks;
    });
    engine.scenes().LoadSceneAsync(1);
    // These two frames load the scene and let the bench start its locks; the tests use locks[0]
    // straight after this.
    Step(2);
  }
  void TearDown() override { MasterManager::ResetFlags(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }

  engine::Engine engine;
  std::shared_ptr<HatDatabase> hats = HatDatabase::Load(AssetsDir());
  std::vector<MultiplayerLock*> locks;
};

TEST_F(MultiplayerLockTest, TheBenchSeedsItsRowOfRobotsAndStartsThem) {
  // Replays the bench's draws from the same seed, one number from 0 to 19 per lock in row order.
  // One more draw in the bench, or another order, would shift the hats that follow. The hats are
  // compared by address, so both sides must use the same database.
  engine::Random::InitState(RandomizeAttempt::kSeed);
  for (MultiplayerLock* lock : locks) {
    EXPECT_EQ(lock->animator->lastHat, &hats->GetHatItem(engine::Random::Range(0, 20)));
    EXPECT_EQ(lock->displayName, "ROBOT");
    EXPECT_EQ(lock->playerType, PlayerType::AI);
    EXPECT_TRUE(lock->isPlaying);
    EXPECT_EQ(lock->gameMode, GameMode::Endless);
  }
}

TEST_F(MultiplayerLockTest, APassedGoalIsAHitOrAMissByTypeAndChance) {
  struct Case {
    PlayerType type;
    float chance;
    bool hit;
  };
  // A chance of 0 can't miss, and 1.01 lies above anything a draw from 0 to 1 gives, so neither
  // case depends on luck. The human with 1.01 still scores, which shows that the chance counts for
  // computers alone.
  for (const Case c : {Case{PlayerType::AI, 0.f, true}, Case{PlayerType::AI, 1.01f, false},
                       Case{PlayerType::Human, 1.01f, true}}) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.chance));
    MultiplayerLock& lock = *locks[0];
    lock.InitializeMultiplayer(c.type, "X");
    // Both keys hold the same value, so the chance doesn't depend on how many taps were made.
    lock.animationCurve = engine::AnimationCurve({{0.f, c.chance}, {1.f, c.chance}});
    lock.StartGame();
    ASSERT_TRUE(lock.isPlaying);
    bool ended = false;
    const auto key = lock.onEndRound.AddListener([&](bool, int) { ended = true; });
    lock.OnMiss();
    EXPECT_EQ(lock.currentCorrectTaps, c.hit ? 1 : 0);
    EXPECT_EQ(lock.isPlaying, c.hit);
    EXPECT_EQ(ended, !c.hit);
    // The listener writes to a local of this pass of the loop, and the next pass uses the same
    // lock, so it has to go before the local does.
    lock.onEndRound.RemoveListener(key);
  }
}

TEST_F(MultiplayerLockTest, TheMissChanceIsTheCurveAtTheShareOfAHundredTaps) {
  const MultiplayerLock& lock = *locks[0];
  const engine::AnimationCurve curve = OpponentMissCurve();
  EXPECT_FLOAT_EQ(lock.MissChance(0), curve.Evaluate(0.f));
  EXPECT_FLOAT_EQ(lock.MissChance(50), curve.Evaluate(0.5f));
  EXPECT_FLOAT_EQ(lock.MissChance(100), curve.Evaluate(1.f));
  // 250 taps would be a share of 2.5, past the end of the curve, so the chance stays at its value
  // at 1.
  EXPECT_FLOAT_EQ(lock.MissChance(250), curve.Evaluate(1.f));
  // A race: the first taps are hardly ever missed, and the chance only rises.
  EXPECT_LT(lock.MissChance(0), 0.01f);
  EXPECT_GT(lock.MissChance(100), 0.4f);
  for (int taps = 1; taps <= 100; ++taps) EXPECT_GE(lock.MissChance(taps), lock.MissChance(taps - 1)) << taps;
}

TEST_F(MultiplayerLockTest, ComputersOnTheirCurveRaceForAWhileAndThenGoOut) {
  int frames = 0;
  auto inPlay = [&] { return std::count_if(locks.begin(), locks.end(), [](auto* l) { return l->isPlaying; }); };
  // The limit of 36000 frames is ten minutes of game time. A lock that never misses ends the loop
  // there and fails the count below instead of hanging the test.
  for (; inPlay() > 0 && frames < 60 * 600; ++frames) {
    Step();
    if (frames == 60 * 5) EXPECT_EQ(inPlay(), 3) << "out within the first seconds";
  }
  EXPECT_EQ(inPlay(), 0);
  for (MultiplayerLock* lock : locks) EXPECT_GE(lock->currentCorrectTaps, 5);
}

TEST(PlacingTextTest, SuffixesAreTheFourPlainOnes) {
  // Places below 1 get no suffix. Only 1, 2 and 3 have their own, so 21 and 22 take "th" like 11.
  const std::pair<int, const char*> cases[] = {{-1, ""}, {0, ""},    {1, "st"},  {2, "nd"},  {3, "rd"},
                                               {4, "th"}, {10, "th"}, {11, "th"}, {21, "th"}, {22, "th"}};
  for (const auto& [placing, suffix] : cases) EXPECT_EQ(PlacingSuffix(placing), suffix) << placing;
  // Both texts are the number followed by a smaller, raised suffix, but they differ in size and
  // letter spacing. They are compared whole because the tags are part of what is drawn.
  EXPECT_EQ(PositionText(3),
            "<size=100%><cspace=-0.05>3</cspace></size><voffset=0.4em><size=40%><cspace=-0.02>rd</cspace></voffset>");
  EXPECT_EQ(EliminationLabel(10),
            "<size=90%><cspace=-2>10</cspace></size><voffset=0.4em><size=40%><cspace=1>th</cspace></voffset>");
}

}  // namespace
}  // namespace SnapOpen::testing

// An opponent lock on its own, on the manual clock: how it takes a passed goal, the
// placing texts, and the fixed-seed test bench.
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

// Checks opponent locks outside a match, and the texts that label placings. The fixture builds
// three locks and a bench in one scene, and time moves a sixtieth of a second at each step a test
// asks for. The MasterManager flags and the random generator are shared by the whole process, so
// the flags are reset before and after a test, and the generator is seeded again before a test
// draws from it.
constexpr float kFrame = 1.f / 60.f;

class MultiplayerLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MasterManager::ResetFlags();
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
    // Frames must run for the asynchronous load before a test indexes `locks`, which the scene's
    // builder fills.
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
  // Seeding again replays the bench's draws: one hat index from 0 to 19 per lock, in row order. A
  // further draw in the bench would shift the hats that follow it.
  engine::Random::InitState(RandomizeAttempt::kSeed);
  for (MultiplayerLock* lock : locks) {
    EXPECT_EQ(lock->animator->lastHat, &hats->GetHatItem(engine::Random::Range(0, 20)));
    EXPECT_EQ(lock->displayName, "ROBOT");
    EXPECT_EQ(lock->playerType, PlayerType::AI);
    EXPECT_TRUE(lock->isPlaying);
    EXPECT_EQ(lock->gameMode, GameMode::Endless);
  }
}

TEST_F(MultiplayerLockTest, APassedGoalIsAHitForEitherKindOfOpponent) {
  // Computers go out by their race, on the match's clock; never at a goal by a draw.
  for (const PlayerType type : {PlayerType::AI, PlayerType::Human}) {
    SCOPED_TRACE(static_cast<int>(type));
    MultiplayerLock& lock = *locks[0];
    lock.InitializeMultiplayer(type, "X");
    lock.StartGame();
    ASSERT_TRUE(lock.isPlaying);
    // Read after StartGame, because the second pass reuses the same lock and its count need not
    // begin at zero.
    const int before = lock.currentCorrectTaps;
    for (int i = 0; i < 50; ++i) lock.OnMiss();
    EXPECT_EQ(lock.currentCorrectTaps, before + 50);
    EXPECT_TRUE(lock.isPlaying);
  }
}

TEST(PlacingTextTest, SuffixesAreTheFourPlainOnes) {
  // Placings below 1 get no suffix, and 21 and 22 take "th" rather than "st" and "nd".
  const std::pair<int, const char*> cases[] = {{-1, ""}, {0, ""},    {1, "st"},  {2, "nd"},  {3, "rd"},
                                               {4, "th"}, {10, "th"}, {11, "th"}, {21, "th"}, {22, "th"}};
  for (const auto& [placing, suffix] : cases) EXPECT_EQ(PlacingSuffix(placing), suffix) << placing;
  EXPECT_EQ(PositionText(3),
            "<size=100%><cspace=-0.05>3</cspace></size><voffset=0.4em><size=40%><cspace=-0.02>rd</cspace></voffset>");
  EXPECT_EQ(EliminationLabel(10),
            "<size=90%><cspace=-2>10</cspace></size><voffset=0.4em><size=40%><cspace=1>th</cspace></voffset>");
}

}  // namespace
}  // namespace SnapOpen::testing

#include <gtest/gtest.h>

#include "LockFixture.h"
#include "platform/haptics/Haptics.h"

namespace SnapOpen::testing {
namespace {

using LockTest = LockFixture;

TEST_F(LockTest, LevelOneOpensWithOneTapAfterASlowFirstSweep) {
  Play(GameMode::Classic, 1);
  lock->CheckGoal();  // a touch starts the dial
  ASSERT_TRUE(lock->isPlaying);
  EXPECT_FLOAT_EQ(lock->currentSpeed, 7.5f);
  TapInWindow();
  ASSERT_EQ(rounds.size(), 1u);
  // A win reports the level to play next, 1 + 1 = 2, while a loss reports the level that was being
  // played.
  EXPECT_EQ(rounds[0], std::make_pair(true, 2));
  EXPECT_TRUE(MasterManager::isTransitioningToNewLevel);
  EXPECT_FALSE(lock->isPlaying);
}

TEST_F(LockTest, WonAndLostRoundsReportTheLevel) {
  Play(GameMode::Classic, 7);
  lock->CheckGoal();
  for (int i = 0; i < 7; ++i) TapInWindow();
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0], std::make_pair(true, 8));

  Play(GameMode::Classic, 7);
  lock->CheckGoal();
  TapInWindow();
  Step(3);
  // A touch well away from the goal.
  while (LockUtils::IsCorrectTap(lock->dialAngle, lock->goalAngle)) Step();
  lock->CheckGoal();
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_EQ(rounds[1], std::make_pair(false, 7));
}

TEST_F(LockTest, FaceCountsDownThroughTheLevelAndUpInEndless) {
  Play(GameMode::Classic, 5);
  // The face is read once before the first tap, so five taps give six entries.
  std::vector<std::string> faces{Face()};
  lock->CheckGoal();
  for (int i = 0; i < 5; ++i) {
    TapInWindow();
    faces.push_back(Face());
  }
  EXPECT_EQ(faces, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  while (nextLevels.empty()) Step();

  Play(GameMode::Endless, 10);
  // Endless starts its face at 0 even though the game was set up at level 10, because it counts
  // hits and not what is left.
  faces = {Face()};
  lock->CheckGoal();
  for (int i = 0; i < 3; ++i) {
    TapInWindow();
    faces.push_back(Face());
  }
  EXPECT_EQ(faces, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(LockTest, TouchIsJudgedOnTheAnglesRecordedAtTheLastFrame) {
  Play(GameMode::Classic, 3);
  lock->CheckGoal();
  ASSERT_TRUE(WaitForWindow());
  // The needle has moved on since the frame, but the recorded angles still say "hit".
  lock->dialRotator->localEulerAngles.z = lock->goalAngle + 90.f;
  // The needle now stands 90 degrees from the goal, far outside the tap window. Judging by the
  // live rotation instead of the stored angle would end the round here.
  lock->CheckGoal();
  EXPECT_EQ(lock->currentCorrectTaps, 1);
  EXPECT_TRUE(rounds.empty());
}

// A level picked from the pause menu sets the lock up again in the middle of a round.
TEST_F(LockTest, SetUpAgainMidRoundTheLockIsReadyAndATouchStartsItTurning) {
  Play(GameMode::Classic, 5);
  lock->CheckGoal();
  Step(5);
  ASSERT_TRUE(lock->isPlaying);
  Play(GameMode::Classic, 7);
  EXPECT_FALSE(lock->isPlaying);
  EXPECT_EQ(Face(), "7");
  lock->CheckGoal();
  ASSERT_TRUE(lock->isPlaying);
  const float angle = lock->dialAngle;
  Step(5);
  EXPECT_NE(lock->dialAngle, angle);
}

TEST_F(LockTest, PassingTheGoalEndsTheRoundOnlyBeyondSixteenDegrees) {
  Play(GameMode::Classic, 3);
  lock->CheckGoal();
  // The direction fixes the sign of "past". Clockwise, the dial angle falls, so a goal at 100 with
  // the dial at 83.99 gives a difference of +16.01; counter-clockwise the sign is reversed and has
  // to be negated.
  const bool clockwise = lock->isClockwise;
  float lastDelta = 0.f;
  while (rounds.empty()) {
    // Taken before the step, so when the loop ends it holds the difference one frame before the
    // miss.
    lastDelta = LockUtils::DeltaAngle(lock->dialAngle, lock->goalAngle);
    Step();
    ASSERT_LT(engine.time().time, 30.0);
  }
  EXPECT_EQ(rounds[0], std::make_pair(false, 3));
  // The frame before the miss was at most 16 degrees past.
  EXPECT_LE(clockwise ? lastDelta : -lastDelta, 16.f);
  const float past = LockUtils::DeltaAngle(lock->dialAngle, lock->goalAngle);
  EXPECT_GT(clockwise ? past : -past, 16.f);
}

TEST_F(LockTest, GoalBehindTheDialIsNotMissedAtOnce) {
  Play(GameMode::Classic, 2);
  // The first sweep runs counter-clockwise (angles grow); put the goal 20 degrees behind.
  GameManager::startCounterClockwise = true;
  // With the needle 20 degrees past this goal in its direction of travel, the 16 degree rule alone
  // would end the round on the first frame. weirdCheck holds that rule off.
  LockUtils::goalPositions[0] = Goal(-20.f, false);
  lock->ResetLock(0);
  lock->CheckGoal();
  ASSERT_TRUE(lock->isPlaying);
  ASSERT_FALSE(lock->isClockwise);
  EXPECT_TRUE(lock->weirdCheck);
  // At 3.5 s a turn ten frames move the needle about 17 degrees, to some 37 past the goal. That is
  // well short of the opposite point, so the check must still be held off.
  Step(10);
  EXPECT_TRUE(rounds.empty());
  EXPECT_TRUE(lock->weirdCheck);
  // Once the dial has passed the point opposite the goal, it can be reached.
  TapInWindow();
  EXPECT_EQ(lock->currentCorrectTaps, 1);
  EXPECT_TRUE(rounds.empty());
}

TEST_F(LockTest, ContinueKeepsTheTapsAndResumesAQuarterTurnClockwise) {
  Play(GameMode::Classic, 9);
  lock->CheckGoal();
  for (int i = 0; i < 3; ++i) TapInWindow();
  while (rounds.empty()) Step();
  // After three hits no more touches are made, so the round is lost by the needle running past the
  // fourth goal. The face shows 9 - 3 = 6 left.
  ASSERT_FALSE(rounds[0].first);
  EXPECT_EQ(Face(), "6");

  lock->ContinueGame();
  EXPECT_EQ(Face(), "6");
  EXPECT_FLOAT_EQ(lock->goalRotator->localEulerAngles.z, -90.f);
  // A continue does not set the dial going by itself; it takes a touch, just as a new round does.
  lock->CheckGoal();
  ASSERT_TRUE(lock->isPlaying);
  EXPECT_EQ(lock->currentCorrectTaps, 3);
  EXPECT_TRUE(lock->isClockwise);
  TapInWindow();
  EXPECT_EQ(lock->currentCorrectTaps, 4);
  EXPECT_EQ(Face(), "5");
}

TEST_F(LockTest, TouchesAreIgnoredWhileTheGameIsBusy) {
  Play(GameMode::Classic, 4);
  game->showingContinue = true;
  lock->CheckGoal();
  EXPECT_FALSE(lock->isPlaying);
  game->showingContinue = false;

  // The flags are raised one at a time and lowered again, so each is shown to block a touch on its
  // own.
  for (bool* flag : {&MasterManager::inInventory, &MasterManager::isBuyingNewHat,
                     &MasterManager::isTransitioningToNewLevel}) {
    *flag = true;
    lock->CheckGoal();
    EXPECT_FALSE(lock->isPlaying);
    *flag = false;
  }
  game->isMultiplayerCountdown = true;
  lock->CheckGoal();
  EXPECT_FALSE(lock->isPlaying);
}

TEST_F(LockTest, StarsNeverShowInMultiplayer) {
  for (auto& g : LockUtils::goalPositions) g.isStar = true;
  Play(GameMode::Classic, 3);
  EXPECT_TRUE(lock->isStar);
  game->isMultiplayer = true;
  // The table still marks the goal as a star; resetting to index 0 makes the lock take it again,
  // this time with multiplayer on.
  lock->ResetLock(0);
  EXPECT_FALSE(lock->isStar);
}

TEST_F(LockTest, ShiftyMarkerTurnsWithTheGoal) {
  Play(GameMode::Shifty, 4);
  lock->CheckGoal();
  auto markerOnGoal = [&] {
    Step(12);  // the marker is moved a moment after the goal becomes valid
    for (int i = 0; i < 30; ++i) {
      // The difference is taken round the circle, so 355 and 5 count as 10 apart and not 350. Up
      // to 3 degrees is allowed on each of 30 frames, half a second of turning.
      float d = LockUtils::DeltaAngle(lock->goalRotator->localEulerAngles.z, lock->goalVisual->localEulerAngles.z);
      // The marker starts turning when it is placed, a moment after the goal.
      if (std::abs(d) > 3.f) return false;
      Step();
    }
    return true;
  };
  EXPECT_TRUE(markerOnGoal());
  // Without this check a goal and a marker that both stood still would pass as turning together.
  const float before = lock->goalRotator->localEulerAngles.z;
  Step(5);
  EXPECT_NE(lock->goalRotator->localEulerAngles.z, before);  // the goal itself turns
  TapInWindow();
  EXPECT_TRUE(markerOnGoal());

  while (rounds.empty()) Step();
  lock->ContinueGame();
  lock->CheckGoal();
  EXPECT_TRUE(markerOnGoal());
}

TEST_F(LockTest, DialKeepsTurningWhenAFarGoalOutlastsOneTurn) {
  Play(GameMode::Endless, 1);
  // A goal 350 degrees ahead of a counter-clockwise sweep: one turn leaves the needle
  // 10 degrees past it, short of a miss. The needle goes on turning, so the goal is
  // still missed.
  GameManager::startCounterClockwise = true;
  LockUtils::goalPositions[0] = Goal(350.f, false);
  lock->ResetLock(0);
  lock->CheckGoal();
  ASSERT_TRUE(lock->isPlaying);
  ASSERT_FALSE(lock->isClockwise);
  ASSERT_TRUE(lock->weirdCheck);
  const double started = engine.time().time;
  while (rounds.empty()) {
    Step();
    ASSERT_LT(engine.time().time - started, lock->currentSpeed + 1.0) << "the needle stopped short of a miss";
  }
  EXPECT_EQ(rounds[0], std::make_pair(false, 0));
  EXPECT_GT(engine.time().time - started, lock->currentSpeed * 350.0 / 360.0);
}

TEST_F(LockTest, EndlessRunGoesOnPastTheEndOfTheGoalTable) {
  Play(GameMode::Endless, 1);
  lock->CheckGoal();
  TapInWindow();
  // The counter is moved to the last table index, so the next two taps step beyond the table:
  // kGoalCount - 1 + 2 = kGoalCount + 1.
  lock->currentCorrectTaps = LockUtils::kGoalCount - 1;
  TapInWindow();
  TapInWindow();
  EXPECT_EQ(lock->currentCorrectTaps, LockUtils::kGoalCount + 1);
  EXPECT_TRUE(lock->isPlaying);
  EXPECT_TRUE(rounds.empty());
}

TEST_F(LockTest, PastTheGoalTableAContinueShowsTheGoalItJudges) {
  Play(GameMode::Endless, 1);
  lock->CheckGoal();
  TapInWindow();
  // From + 3 the tap below makes it + 4. The miss and the continue must keep that count, and the
  // last tap then makes it + 5.
  lock->currentCorrectTaps = LockUtils::kGoalCount + 3;
  TapInWindow();
  lock->CheckGoal();  // far off the next goal
  ASSERT_EQ(rounds.size(), 1u);
  ASSERT_FALSE(rounds[0].first);

  lock->ContinueGame();
  Step(12);
  EXPECT_FLOAT_EQ(lock->goalRotator->localEulerAngles.z, -90.f);  // as the table puts a resumed goal
  lock->CheckGoal();
  ASSERT_TRUE(lock->isPlaying);
  EXPECT_EQ(lock->currentCorrectTaps, LockUtils::kGoalCount + 4);
  Step(12);
  EXPECT_NEAR(LockUtils::DeltaAngle(lock->goalRotator->localEulerAngles.z, lock->goalVisual->localEulerAngles.z), 0.f,
              1e-3f)
      << "the marker shows another goal than the one judged";
  TapInWindow();
  EXPECT_EQ(lock->currentCorrectTaps, LockUtils::kGoalCount + 5);
}

TEST_F(LockTest, HitsAndWinsReachTheHapticsServiceByItsInterface) {
  struct Recorder : engine::Haptics {
    std::vector<Pattern> played;
    void Play(Pattern pattern) override { played.push_back(pattern); }
  };
  // The recorder is registered under the engine::Haptics interface, so code that asks for that
  // service gets it. This comes before Play so that no pulse is lost.
  auto& haptics = engine.AddServiceAs<engine::Haptics, Recorder>();
  Play(GameMode::Classic, 2);
  lock->CheckGoal();
  TapInWindow();
  EXPECT_EQ(haptics.played, std::vector{engine::Haptics::Pattern::MediumImpact});
  TapInWindow();
  // The winning tap plays the ordinary hit first and the success pattern after it, so two taps at
  // level 2 give three entries.
  EXPECT_EQ(haptics.played, (std::vector{engine::Haptics::Pattern::MediumImpact, engine::Haptics::Pattern::MediumImpact,
                                         engine::Haptics::Pattern::Success}));
}

TEST_F(LockTest, WinPopsThenTheNextLockSlidesInAtTheNextLevel) {
  Play(GameMode::Classic, 1);
  lock->CheckGoal();
  TapInWindow();
  const double wonAt = engine.time().time;
  ASSERT_TRUE(lock->justWon);
  while (nextLevels.empty()) {
    Step();
    ASSERT_LT(engine.time().time - wonAt, 3.0);
  }
  EXPECT_EQ(nextLevels, std::vector<int>{2});
  // The pop lasts 1.1 s, the slide-out 0.3 s before the reset.
  EXPECT_NEAR(engine.time().time - wonAt, 1.4, 0.05);
  EXPECT_EQ(lock->currentLevel, 2);
  EXPECT_EQ(Face(), "2");
  EXPECT_FALSE(lock->isPlaying);
  EXPECT_TRUE(MasterManager::isTransitioningToNewLevel);
  // The next level was reported 0.3 s into the slide; seven frames add about 0.12 s, which takes
  // it just past the 0.4 s mark.
  Step(7);  // cleared 0.4 s into the slide, while the new lock still settles
  EXPECT_FALSE(MasterManager::isTransitioningToNewLevel);
}

}  // namespace
}  // namespace SnapOpen::testing

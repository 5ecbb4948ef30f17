// Every numeric rule of one lock: turn times, goal placement, the tap window and the
// past-goal test. Angles are degrees, counter-clockwise positive; a turn time is the
// seconds of one full turn (smaller is faster). Random numbers come from the engine's
// global generator, in a fixed order, so a seeded game is reproducible.
#pragma once

#include <array>

#include "lock/GameMode.h"
#include "lock/Goal.h"
#include "lock/LockStats.h"
#include "rules/FastestPlay.h"

namespace SnapOpen {

class LockUtils {
 public:
  static constexpr int kGoalCount = 999;
  // No dial turns faster than this, whatever the level: the per-level rule alone would
  // reach zero and go negative in the high levels.
  static constexpr float kMinTurnTime = rules::kMinTurnTime;

  static LockStats stats;
  static std::array<Goal, kGoalCount> goalPositions;

  static float NormalizeAngle(float angle);
  // Shortest signed turn from a to b, in (−180, 180]; positive when b is counter-clockwise of a.
  static float DeltaAngle(float a, float b);

  static bool IsCorrectTap(float a1, float a2);
  static bool IsPastGoal(float a1, float a2, bool isClockwise);

  static float GetInitialDialSpeed(int currentLevel);
  static float CalculateDialSpeed(float currentSpeed, int currentLevel, GameMode gameMode);

  static float GetGoal(float angle, int currentTap, bool isClockwise, int currentLevel, float offset);
  static Goal GenerateGoal(float angle, int currentTap, bool isClockwise, int currentLevel, float offset);
  static void GenerateGoals(int currentLevel, bool didContinue, int leftOff);
};

}  // namespace SnapOpen

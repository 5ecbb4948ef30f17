/*
 * Places the goals of a lock, judges taps against them and sets how fast the dial turns. Each test
 * reduces angles to a shortest signed turn first, so values that grow past a full circle compare
 * correctly. All of it reads the shared `stats`, and GenerateGoals also writes the shared goal
 * table and the game's starting direction.
 */
#include "lock/LockUtils.h"

#include <algorithm>
#include <cmath>

#include "lock/GameManager.h"
#include "platform/core/Random.h"
#include "rules/FastestPlay.h"

namespace SnapOpen {

using engine::Random;

LockStats LockUtils::stats;
std::array<Goal, LockUtils::kGoalCount> LockUtils::goalPositions{};

float LockUtils::NormalizeAngle(float angle) {
  float n = angle - 360.f * std::floor(angle / 360.f);
  // Rounding can land exactly on 360 for tiny negative angles.
  return n >= 360.f ? 0.f : n;
}

float LockUtils::DeltaAngle(float a, float b) {
  // From 350 to 10 the difference of -340 normalises to 20; from 10 to 350 it is 340, which
  // becomes -20.
  float d = NormalizeAngle(b - a);
  return d > 180.f ? d - 360.f : d;
}

bool LockUtils::IsCorrectTap(float a1, float a2) { return std::fabs(DeltaAngle(a1, a2)) <= stats.checkBuffer; }

bool LockUtils::IsPastGoal(float a1, float a2, bool isClockwise) {
  float d = DeltaAngle(a1, a2);
  return isClockwise ? d > stats.checkBuffer + 5.f : d < -5.f - stats.checkBuffer;
}

float LockUtils::GetInitialDialSpeed(int currentLevel) {
  return currentLevel == 1 ? stats.levelOneSpeed : stats.baseSpeed;
}

float LockUtils::CalculateDialSpeed(float currentSpeed, int currentLevel, GameMode gameMode) {
  // Each call takes 2% off the turn time, so 2 seconds becomes 1.96, until the floor stops it.
  if (gameMode == GameMode::Endless) return std::clamp(currentSpeed * 0.98f, kMinTurnTime, 999.f);
  stats.levelSpeedIncrement = 4.f;
  const float result =
      rules::LevelTurnTime(stats.baseSpeed, stats.levelToLowerSpeedCurve, stats.lowerSpeedCurveBase, currentLevel);
  return std::max(result, kMinTurnTime);
}

float LockUtils::GetGoal(float angle, int currentTap, bool isClockwise, int currentLevel, float offset) {
  const float r = Random::Range(offset, stats.randomGoalOffset_noStar);
  const float t = static_cast<float>(std::clamp(currentTap, 0, 100));
  const float levelTerm = static_cast<float>(currentLevel) / stats.currentLevelOffset;
  if (isClockwise) return -stats.baseGoalDistance - levelTerm - r + angle - t;
  return r + (stats.baseGoalDistance + levelTerm) + angle + t;
}

Goal LockUtils::GenerateGoal(float angle, int currentTap, bool isClockwise, int currentLevel, float offset) {
  const float v = Random::value();
  const float a = GetGoal(angle, currentTap, isClockwise, currentLevel, offset);
  return Goal(a, v > 0.75f);
}

void LockUtils::GenerateGoals(int currentLevel, bool didContinue, int leftOff) {
  bool start = false;
  if (!didContinue) start = Random::value() > 0.5f;
  GameManager::startCounterClockwise = start;

  const int n = std::clamp(currentLevel, 0, kGoalCount);
  float prev = 0.f;
  bool dir = start;
  for (int i = 0; i < n; ++i) {
    // `start` means counter-clockwise but GetGoal takes isClockwise, so flipping before use gives
    // the first goal the starting direction.
    dir = !dir;
    // Drawn before GetGoal's own draw; swapping them would change the goals of a seeded game.
    const float v = Random::value();
    const float a = (didContinue && i == leftOff) ? -90.f : GetGoal(NormalizeAngle(prev), i + 1, dir, n, 0.f);
    goalPositions[i] = Goal(a, v > 0.75f);
    prev = a;
  }
}

}  // namespace SnapOpen

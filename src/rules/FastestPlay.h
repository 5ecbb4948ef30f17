// How fast the game can pay at best: the least time a level (or an Endless run) can
// take and the most stars it can pay, worked out from the lock's numbers. The server
// budgets what a player reports by it; the game's dial turns by the same speed rule.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

namespace SnapOpen::rules {

// The "lockInfo" numbers these rules read; a missing or non-number key keeps its default.
struct LockNumbers {
  double baseSpeed = 3.5;
  double levelOneSpeed = 7.5;
  double levelToLowerSpeedCurve = 110;
  double lowerSpeedCurveBase = 209;
  double checkBuffer = 11;
  double baseGoalDistance = 35;
  double currentLevelOffset = 7.75;
  double shiftySpeedMultiplier = 3;

  static LockNumbers FromJson(const nlohmann::json& record);
};

inline constexpr float kMinTurnTime = 0.3f;  // seconds a full turn of the dial takes at its fastest
inline constexpr int kLastLevel = 999;

// The turn time of every sweep after the first in a level of the table-driven modes,
// before the floor of kMinTurnTime.
float LevelTurnTime(float baseSpeed, float levelToLowerSpeedCurve, float lowerSpeedCurveBase, int level);

class FastestPlay {
 public:
  // `largestGemPayout`: the most gems one match can pay (the title data's payouts).
  FastestPlay(const LockNumbers& lock, int largestGemPayout);

  double starsPerSecond() const { return starsPerSecond_; }
  double gemsPerSecond() const { return gemsPerSecond_; }
  // Least seconds of play that take a mode's stored counter from `from` to `to` (levels
  // in the level modes, the best run's taps in Endless, mode index 4).
  double SecondsToRaise(int mode, int from, int to) const;

 private:
  // Cumulative least seconds: [n] is the time to get from 1 to n (index 0 and 1 are 0).
  std::vector<double> levels_;
  std::vector<double> shiftyLevels_;
  std::vector<double> endlessTaps_;
  double starsPerSecond_ = 0;
  double gemsPerSecond_ = 0;
};

}  // namespace SnapOpen::rules

#include "rules/FastestPlay.h"

#include <algorithm>

namespace SnapOpen::rules {

namespace {

constexpr int kEndlessMode = 4;
constexpr int kShiftyMode = 1;
// Stars pay twice their count when a round ends.
constexpr double kStarsPerStarGoal = 2;
// A match runs its countdown and at least one level before it can pay.
constexpr double kShortestMatchSeconds = 30;
// The video after a match doubles what it paid.
constexpr double kMatchPayoutFactor = 2;

double Number(const nlohmann::json& record, const char* key, double fallback) {
  const auto it = record.find(key);
  return it != record.end() && it->is_number() && it->get<double>() > 0 ? it->get<double>() : fallback;
}

// Least seconds for the dial to go from one tap window to the next: the goal lies at
// least this far on, and a tap may come anywhere inside either window.
double TapSeconds(const LockNumbers& lock, int level, int tap, double turnTime) {
  const double distance = lock.baseGoalDistance + level / lock.currentLevelOffset + std::min(tap, 100);
  return std::max(0.0, distance - 2 * lock.checkBuffer) / 360.0 * turnTime;
}

}  // namespace

LockNumbers LockNumbers::FromJson(const nlohmann::json& record) {
  LockNumbers n;
  if (!record.is_object()) return n;
  n.baseSpeed = Number(record, "baseSpeed", n.baseSpeed);
  n.levelOneSpeed = Number(record, "levelOneSpeed", n.levelOneSpeed);
  n.levelToLowerSpeedCurve = Number(record, "levelToLowerSpeedCurve", n.levelToLowerSpeedCurve);
  n.lowerSpeedCurveBase = Number(record, "lowerSpeedCurveBase", n.lowerSpeedCurveBase);
  n.checkBuffer = Number(record, "checkBuffer", n.checkBuffer);
  n.baseGoalDistance = Number(record, "baseGoalDistance", n.baseGoalDistance);
  n.currentLevelOffset = Number(record, "currentLevelOffset", n.currentLevelOffset);
  n.shiftySpeedMultiplier = Number(record, "shiftySpeedMultiplier", n.shiftySpeedMultiplier);
  return n;
}

float LevelTurnTime(float baseSpeed, float levelToLowerSpeedCurve, float lowerSpeedCurveBase, int level) {
  constexpr float kIncrement = 4.f;
  const float l = static_cast<float>(level);
  if (l < levelToLowerSpeedCurve) return baseSpeed + (l * -0.001f / 0.1f) * kIncrement;
  const float c = std::clamp((lowerSpeedCurveBase - l) / 100.f, 0.f, 1.f);
  return (1.f - c) * 1000.f * 0.001f + (baseSpeed + (l * 0.001f / -0.1f) * kIncrement);
}

FastestPlay::FastestPlay(const LockNumbers& lock, int largestGemPayout) {
  levels_.assign(kLastLevel + 2, 0.0);
  shiftyLevels_.assign(kLastLevel + 2, 0.0);
  // In Shifty the goal turns too, at a fraction of the dial's speed, and may come towards it.
  const double shiftyClosing = 1.0 + 1.0 / lock.shiftySpeedMultiplier;
  for (int level = 1; level <= kLastLevel; ++level) {
    const double later = std::max<double>(
        kMinTurnTime, LevelTurnTime(static_cast<float>(lock.baseSpeed), static_cast<float>(lock.levelToLowerSpeedCurve),
                                    static_cast<float>(lock.lowerSpeedCurveBase), level));
    const double first = level == 1 ? lock.levelOneSpeed : lock.baseSpeed;
    double seconds = 0;
    for (int tap = 0; tap < level; ++tap) seconds += TapSeconds(lock, level, tap, tap == 0 ? first : later);
    levels_[level + 1] = levels_[level] + seconds;
    shiftyLevels_[level + 1] = shiftyLevels_[level] + seconds / shiftyClosing;
    if (seconds > 0) starsPerSecond_ = std::max(starsPerSecond_, kStarsPerStarGoal * level / (seconds / shiftyClosing));
  }
  // Endless draws its goals as level 999 and shortens the turn by 2 % a tap.
  endlessTaps_.assign(kLastLevel + 2, 0.0);
  double turn = lock.baseSpeed;
  for (int tap = 0; tap <= kLastLevel; ++tap) {
    const double seconds = TapSeconds(lock, kLastLevel, tap, turn);
    endlessTaps_[tap + 1] = endlessTaps_[tap] + seconds;
    if (seconds > 0) starsPerSecond_ = std::max(starsPerSecond_, kStarsPerStarGoal / seconds);
    turn = std::max<double>(kMinTurnTime, turn * 0.98);
  }
  gemsPerSecond_ = kMatchPayoutFactor * std::max(0, largestGemPayout) / kShortestMatchSeconds;
}

double FastestPlay::SecondsToRaise(int mode, int from, int to) const {
  const auto& table = mode == kEndlessMode ? endlessTaps_ : mode == kShiftyMode ? shiftyLevels_ : levels_;
  const int last = static_cast<int>(table.size()) - 1;
  from = std::clamp(from, 0, last);
  if (to <= from) return 0;
  // Past the last level every further one takes at least as long as the last did.
  const double beyond = table[last] - table[last - 1];
  const double within = table[std::min(to, last)] - table[from];
  return within + (to > last ? static_cast<double>(to - last) * beyond : 0.0);
}

}  // namespace SnapOpen::rules

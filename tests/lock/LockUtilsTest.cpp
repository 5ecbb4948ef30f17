/*
 * Checks the lock's arithmetic without a scene: angle wrapping, the tap window, turn times, goal
 * placement and the reading of tuning values from JSON. The functions work on static data, namely
 * LockUtils::stats, goalPositions and GameManager::startCounterClockwise, so the fixture restores
 * stats and reseeds Random before each of its tests. Where a result is random, a test either
 * checks its bounds or seeds, draws the expected values itself, seeds again with the same number
 * and calls the code. That second way ties the tests to the order in which the code draws.
 */
#include "lock/LockUtils.h"

#include <gtest/gtest.h>
#include <cmath>
#include <nlohmann/json.hpp>

#include "lock/GameManager.h"
#include "platform/core/LogCapture.h"
#include "platform/core/Random.h"

namespace SnapOpen {
namespace {

using engine::Random;

using engine::testing::LogCapture;

class LockUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LockUtils::stats = LockStats{};
    Random::InitState(1234);
  }
  void TearDown() override { LockUtils::stats = LockStats{}; }
};

TEST_F(LockUtilsTest, AnglesNormaliseAndDifferAcrossZero) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0}, {360, 0}, {-90, 270}, {725, 5}, {-720.5f, 359.5f}, {359.999f, 359.999f}};
  for (auto c : cases) EXPECT_FLOAT_EQ(LockUtils::NormalizeAngle(c.in), c.out) << c.in;
  // In float, -1e-7 + 360 rounds to exactly 360, because neighbouring floats there are about 3e-5
  // apart. The result must still stay below 360.
  EXPECT_LT(LockUtils::NormalizeAngle(-1e-7f), 360.f);

  // The sign is that of the way from the first angle to the second: 355 to 5 is +10 across zero,
  // and back again is -10.
  EXPECT_FLOAT_EQ(LockUtils::DeltaAngle(355, 5), 10);
  EXPECT_FLOAT_EQ(LockUtils::DeltaAngle(5, 355), -10);
  EXPECT_FLOAT_EQ(LockUtils::DeltaAngle(0, 180), 180);  // (−180, 180]: +180, never −180
  EXPECT_FLOAT_EQ(LockUtils::DeltaAngle(180, 0), 180);
}

TEST_F(LockUtilsTest, TapWindowIncludesBothEdges) {
  EXPECT_TRUE(LockUtils::IsCorrectTap(100, 111));
  EXPECT_TRUE(LockUtils::IsCorrectTap(100, 89));
  EXPECT_FALSE(LockUtils::IsCorrectTap(100, 111.01f));
  EXPECT_FALSE(LockUtils::IsCorrectTap(100, 88.99f));
  EXPECT_TRUE(LockUtils::IsCorrectTap(355, 5));  // across 0/360
  LockUtils::stats.checkBuffer = 3;
  EXPECT_FALSE(LockUtils::IsCorrectTap(100, 104));
}

TEST_F(LockUtilsTest, PastGoalOnlyBeyondSixteenDegreesInTheDirectionOfTravel) {
  // Clockwise the dial angle shrinks: passing the goal leaves it counter-clockwise.
  EXPECT_FALSE(LockUtils::IsPastGoal(84, 100, true));
  // Clockwise from a goal at 100 the limit lies at 100 - 16 = 84, and 84 itself is not yet past.
  EXPECT_TRUE(LockUtils::IsPastGoal(83.99f, 100, true));
  EXPECT_FALSE(LockUtils::IsPastGoal(116, 100, false));
  EXPECT_TRUE(LockUtils::IsPastGoal(116.01f, 100, false));
  EXPECT_FALSE(LockUtils::IsPastGoal(116.01f, 100, true));  // ahead, not past
}

TEST_F(LockUtilsTest, InitialTurnTime) {
  EXPECT_FLOAT_EQ(LockUtils::GetInitialDialSpeed(1), 7.5f);
  for (int level : {0, 2, 999}) EXPECT_FLOAT_EQ(LockUtils::GetInitialDialSpeed(level), 3.5f) << level;
}

TEST_F(LockUtilsTest, PerLevelTurnTimeIgnoresCurrentSpeedAndForcesIncrement) {
  // A value the call has to overwrite: each call is expected to leave 4 here. The expected times
  // follow 3.5 - level * 4 / 100, so level 25 gives 2.5 s a turn.
  LockUtils::stats.levelSpeedIncrement = 9;
  struct Case {
    int level;
    float expected;
  } cases[] = {{1, 3.46f}, {2, 3.42f}, {10, 3.1f}, {25, 2.5f}, {50, 1.5f}, {75, 0.5f}};
  for (auto c : cases) {
    EXPECT_NEAR(LockUtils::CalculateDialSpeed(123.f, c.level, GameMode::Classic), c.expected, 1e-5) << c.level;
    EXPECT_FLOAT_EQ(LockUtils::stats.levelSpeedIncrement, 4.f);
  }
  // The current speeds 0.1 and 9 differ on purpose; at the same level both modes must give the
  // same time.
  EXPECT_FLOAT_EQ(LockUtils::CalculateDialSpeed(0.1f, 10, GameMode::Memory), LockUtils::CalculateDialSpeed(9, 10, GameMode::Shifty));
}

TEST_F(LockUtilsTest, PerLevelTurnTimeNeverDropsBelowTheFloor) {
  // The raw rule reaches 0 at level 87.5 and goes negative; the dial stays playable.
  for (int level : {80, 88, 100, 109, 110, 150, 209, 500, 999})
    EXPECT_GE(LockUtils::CalculateDialSpeed(1, level, GameMode::Classic), LockUtils::kMinTurnTime) << level;
  // Level 79 still follows the plain rule, 3.5 - 3.16 = 0.34, so the floor must not reach this far
  // down. At level 88 the rule would give -0.02.
  EXPECT_NEAR(LockUtils::CalculateDialSpeed(1, 79, GameMode::Classic), 0.34f, 1e-5);
}

TEST_F(LockUtilsTest, EndlessTurnTimeShrinksTwoPercentWithinBounds) {
  // 0.305 * 0.98 is 0.2989, so the lower bound of 0.3 takes over.
  EXPECT_FLOAT_EQ(LockUtils::CalculateDialSpeed(0.305f, 7, GameMode::Endless), 0.3f);
  EXPECT_FLOAT_EQ(LockUtils::CalculateDialSpeed(1000, 7, GameMode::Endless), 980);
  EXPECT_FLOAT_EQ(LockUtils::CalculateDialSpeed(3.5f, 7, GameMode::Endless), 3.5f * 0.98f);
  EXPECT_FLOAT_EQ(LockUtils::stats.levelSpeedIncrement, 1.f);  // Endless leaves it alone
  float speed = 3.5f;
  int taps = 0;
  // The loop ends because the bound returns exactly 0.3. From 3.5 that takes 122 taps, as 3.5 *
  // 0.98^121 is still a little above 0.3.
  while (speed > 0.3f) {
    speed = LockUtils::CalculateDialSpeed(speed, 1, GameMode::Endless);
    ++taps;
  }
  EXPECT_EQ(taps, 122);
}

TEST_F(LockUtilsTest, GoalDistanceStaysInsideItsBounds) {
  for (int i = 0; i < 500; ++i) {
    // The distance is 35, plus 31 / 7.75 = 4 for the level, plus 3 for the taps, plus a random
    // part from the last argument up to 80. From 10 this gives 52 to 132; the clockwise call below
    // subtracts and gives -77 to -112.
    float ccw = LockUtils::GetGoal(10, 3, false, 31, 0);
    EXPECT_GE(ccw, 10 + 35 + 4 + 0 + 3 - 1e-3);
    EXPECT_LE(ccw, 10 + 35 + 4 + 80 + 3 + 1e-3);
    float cw = LockUtils::GetGoal(10, 3, true, 31, 45);
    EXPECT_LE(cw, 10 - 35 - 4 - 45 - 3 + 1e-3);
    EXPECT_GE(cw, 10 - 35 - 4 - 80 - 3 - 1e-3);
  }
  // The tap term is capped at 100.
  Random::InitState(7);
  // A lower limit of 80 leaves the random part no room, so the result is exact: 80 + 35 + 0 + 100
  // = 215, with the 250 taps counted as 100.
  float capped = LockUtils::GetGoal(0, 250, false, 0, 80);
  EXPECT_FLOAT_EQ(capped, 80 + 35 + 0 + 100);
}

TEST_F(LockUtilsTest, GenerateGoalDrawsStarThenDistance) {
  Random::InitState(99);
  // The expected draws are made in the order the code must make them, star before distance.
  // Swapping the two in GenerateGoal would change every seeded level and fail here.
  const float v = Random::value();
  const float r = Random::Range(45.f, 80.f);
  Random::InitState(99);
  Goal g = LockUtils::GenerateGoal(200, 2, true, 10, 45);
  EXPECT_EQ(g.isStar, v > 0.75f);
  EXPECT_FLOAT_EQ(g.angle, -35.f - 10.f / 7.75f - r + 200.f - 2.f);
}

TEST_F(LockUtilsTest, GenerateGoalsFillsTheLevelAndAlternatesDirections) {
  // A marker value put in each entry beforehand, so that entries the call leaves alone can be told
  // from those it writes.
  LockUtils::goalPositions.fill(Goal(12345, true));
  Random::InitState(5);
  const bool s = Random::value() > 0.5f;
  Random::InitState(5);
  LockUtils::GenerateGoals(6, false, 0);
  EXPECT_EQ(GameManager::startCounterClockwise, s);
  float prev = 0;
  for (int i = 0; i < 6; ++i) {
    const bool clockwise = (i % 2 == 0) ? !s : s;
    // Each goal is placed from the previous one brought into 0 to 360, while the table keeps the
    // raw sum. After a stored -90 the next step is therefore measured from 270.
    const float step = LockUtils::goalPositions[i].angle - LockUtils::NormalizeAngle(prev);
    EXPECT_EQ(step < 0, clockwise) << i;
    // For the first goal of level 6 the step lies between 35 + 0.77 + 1 = 36.77 and 116.77
    // degrees.
    EXPECT_GE(std::abs(step), 35 + 6 / 7.75f + (i + 1) - 1e-3) << i;
    EXPECT_LE(std::abs(step), 35 + 6 / 7.75f + 80 + (i + 1) + 1e-3) << i;
    prev = LockUtils::goalPositions[i].angle;
  }
  EXPECT_FLOAT_EQ(LockUtils::goalPositions[6].angle, 12345);  // entries past n are kept
}

TEST_F(LockUtilsTest, GenerateGoalsEdgeLevels) {
  LockUtils::goalPositions.fill(Goal(1, false));
  GameManager::startCounterClockwise = false;
  Random::InitState(3);
  const bool s = Random::value() > 0.5f;
  Random::InitState(3);
  // A level with no goals still draws the starting direction but leaves the table untouched.
  LockUtils::GenerateGoals(0, false, 0);
  EXPECT_EQ(GameManager::startCounterClockwise, s);
  EXPECT_FLOAT_EQ(LockUtils::goalPositions[0].angle, 1);

  // More goals than the table has room for: filling must stop at its end, with the entry at index
  // 998 still written.
  LockUtils::GenerateGoals(1500, false, 0);
  EXPECT_NE(LockUtils::goalPositions[998].angle, 1);

  Random::InitState(11);
  LockUtils::GenerateGoals(1, false, 0);
  const float a = std::abs(LockUtils::goalPositions[0].angle);
  EXPECT_GE(a, 36 + 1 / 7.75f - 1e-3);
  EXPECT_LE(a, 116 + 1 / 7.75f + 1e-3);
}

TEST_F(LockUtilsTest, ContinueDrawsNoDirectionAndPutsTheResumedGoalAtMinusNinety) {
  GameManager::startCounterClockwise = true;
  Random::InitState(8);
  LockUtils::GenerateGoals(9, true, 3);
  // On a continue the direction is set to clockwise without a draw, even though it was
  // counter-clockwise before.
  EXPECT_FALSE(GameManager::startCounterClockwise);
  EXPECT_FLOAT_EQ(LockUtils::goalPositions[3].angle, -90);
  // Goal 4 follows on from −90, in the direction of index 4 (clockwise at even indices).
  EXPECT_LT(LockUtils::goalPositions[4].angle, 270);

  Random::InitState(8);
  // The resumed index equals the number of goals, so it lies outside the filled range and no entry
  // gets the fixed -90.
  LockUtils::GenerateGoals(4, true, 4);
  for (int i = 0; i < 4; ++i) EXPECT_NE(LockUtils::goalPositions[i].angle, -90);
}

TEST_F(LockUtilsTest, SeededGenerationIsReproducible) {
  Random::InitState(42);
  LockUtils::GenerateGoals(20, false, 0);
  // A copy of the whole table, since the second call writes over the original. The angles are then
  // compared exactly, as equal seeds must give equal bits.
  auto first = LockUtils::goalPositions;
  Random::InitState(42);
  LockUtils::GenerateGoals(20, false, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(first[i].angle, LockUtils::goalPositions[i].angle);
}

TEST(LockStatsTest, MissingOrWrongKeysKeepTheirDefaults) {
  std::vector<std::string> ignored;
  auto stats = LockStats::FromJson(nlohmann::json{{"baseSpeed", 2.5}, {"checkBuffer", "wide"}}, &ignored);
  EXPECT_FLOAT_EQ(stats.baseSpeed, 2.5f);
  EXPECT_FLOAT_EQ(stats.checkBuffer, 11.f);
  EXPECT_FLOAT_EQ(stats.levelOneSpeed, 7.5f);
  // baseSpeed is accepted; the ten names are the keys that were absent together with checkBuffer,
  // whose text value is not a number.
  EXPECT_EQ(ignored.size(), 10u);
  EXPECT_FLOAT_EQ(LockStats::FromJson(nlohmann::json::array()).baseSpeed, 3.5f);
  auto round = LockStats::FromJson(stats.ToJson(), &ignored);
  EXPECT_FLOAT_EQ(round.baseSpeed, 2.5f);
}

TEST(LockStatsTest, ValuesNoRuleCanWorkWithAreRefusedByName) {
  struct Case {
    const char* key;
    nlohmann::json value;
  } cases[] = {
      {"currentLevelOffset", 0},  // every goal at infinity
      {"currentLevelOffset", -7.75},
      {"baseSpeed", -3.5},  // below the dial's floor
      {"baseSpeed", 0.1},
      {"levelOneSpeed", 0},
      {"shiftySpeedMultiplier", 0},
      {"checkBuffer", 0},
      {"checkBuffer", 180},  // every tap a hit, no goal ever missed
      {"baseGoalDistance", -1},
      {"randomGoalOffset_noStar", -80},
      {"lowerSpeedCurveBase", 1e300},  // beyond a float
  };
  const nlohmann::json defaults = LockStats{}.ToJson();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // One key is changed in an otherwise valid record, so after the refusal the result must equal
    // the defaults and the ignored list must hold just that name.
    nlohmann::json record = defaults;
    record[c.key] = c.value;
    LogCapture log;
    std::vector<std::string> ignored;
    const LockStats stats = LockStats::FromJson(record, &ignored);
    EXPECT_EQ(stats.ToJson(), defaults);
    EXPECT_EQ(ignored, std::vector<std::string>{c.key});
    EXPECT_NE(log.str().find(std::string("\"") + c.key + "\""), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("out of range"), std::string::npos) << log.str();
  }

  // The edges themselves are taken, and a refused key leaves the others in force.
  nlohmann::json edges = defaults;
  edges["baseSpeed"] = LockUtils::kMinTurnTime;
  edges["checkBuffer"] = 90;
  edges["currentLevelOffset"] = 0;
  std::vector<std::string> ignored;
  LockUtils::stats = LockStats::FromJson(edges, &ignored);
  EXPECT_EQ(ignored, std::vector<std::string>{"currentLevelOffset"});
  EXPECT_FLOAT_EQ(LockUtils::stats.baseSpeed, LockUtils::kMinTurnTime);
  EXPECT_FLOAT_EQ(LockUtils::stats.checkBuffer, 90.f);
  // The level is divided by currentLevelOffset, so an accepted 0 would make this infinite. With
  // the default kept, level 500 adds 500 / 7.75, about 64.5 degrees.
  EXPECT_TRUE(std::isfinite(LockUtils::GetGoal(0.f, 3, true, 500, 0.f)));
  // These tests have no fixture to clean up after them, so the shared stats are restored by hand.
  LockUtils::stats = LockStats{};
}

}  // namespace
}  // namespace SnapOpen

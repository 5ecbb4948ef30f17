/*
 * Parses rewarded-video settings from JSON text and from files, checking the values read, the
 * defaults for what is left out and the errors for bad input. FromJson does the parsing and takes
 * an optional source name that begins its error messages; Load gets its text from a file. Both
 * report trouble by throwing RewardedVideoConfigError, so the tests catch that one type.
 */
#include "platform/ads/RewardedVideoConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/TempDir.h"

namespace SnapOpen::engine {
namespace {

TEST(RewardedVideoConfigTest, ReadsKeysAndPlacementsAndFillsWhatIsLeftOut) {
  const auto config = RewardedVideoConfig::FromJson(R"({
    "applicationKeys": {"android": "a-key", "desktop": "d-key"},
    "videoSeconds": 2.5,
    "placements": [
      {"name": "Daily_Reward", "rewardName": "Stars", "rewardAmount": 100, "dailyCap": 1},
      {"name": "Continue"}
    ]})");
  EXPECT_EQ(config.applicationKeys.android, "a-key");
  // A platform without a key is accepted and left empty.
  EXPECT_EQ(config.applicationKeys.iOS, "");
  EXPECT_EQ(config.applicationKeys.desktop, "d-key");
  EXPECT_FLOAT_EQ(config.videoSeconds, 2.5f);
  ASSERT_EQ(config.placements.size(), 2u);
  const auto* daily = config.Find("Daily_Reward");
  ASSERT_NE(daily, nullptr);
  EXPECT_EQ(daily->rewardName, "Stars");
  EXPECT_EQ(daily->rewardAmount, 100);
  EXPECT_EQ(daily->dailyCap, 1);
  const auto* next = config.Find("Continue");
  ASSERT_NE(next, nullptr);
  // Continue gives only its name, so these are the defaults: one "Reward", with 0 meaning no daily
  // cap.
  EXPECT_EQ(next->rewardName, "Reward");
  EXPECT_EQ(next->rewardAmount, 1);
  EXPECT_EQ(next->dailyCap, 0);
  // Names are matched with their case, so a lower-case spelling finds nothing.
  EXPECT_EQ(config.Find("continue"), nullptr);

  const auto empty = RewardedVideoConfig::FromJson("{}");
  EXPECT_FLOAT_EQ(empty.videoSeconds, 15.f);
  EXPECT_TRUE(empty.placements.empty());
}

// Misspelled fields are errors, since skipping "dailycap" would leave a placement without its cap.
// Numbers in quotes are not converted, and placements are counted from 0 in the messages, so the
// second one is "placement 1".
TEST(RewardedVideoConfigTest, RejectsWhatWouldQuietlyMisbehaveAndSaysWhere) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "top level must be an object"},
      {R"({"placement": []})", "unknown field \"placement\""},
      {R"({"applicationKeys": {"windows": "k"}})", "unknown field \"windows\""},
      {R"({"applicationKeys": {"ios": 7}})", "\"ios\" must be a string"},
      {R"({"videoSeconds": 0})", "\"videoSeconds\" must be a number above 0"},
      {R"({"videoSeconds": "15"})", "\"videoSeconds\" must be a number above 0"},
      {R"({"placements": {}})", "\"placements\" must be an array"},
      {R"({"placements": [{"rewardAmount": 5}]})", "placement 0: a placement needs a \"name\""},
      {R"({"placements": [{"name": "A"}, {"name": "B", "dailycap": 2}]})", "placement 1: unknown field \"dailycap\""},
      {R"({"placements": [{"name": "A", "dailyCap": -1}]})", "\"dailyCap\" must be a whole number from 0"},
      {R"({"placements": [{"name": "A", "rewardAmount": 2.5}]})", "\"rewardAmount\" must be a whole number from 0"},
      {R"({"placements": [{"name": "A"}, {"name": "A"}]})", "placement \"A\" is listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      RewardedVideoConfig::FromJson(c.json, "ads.json");
      // Reached only when the bad input did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const RewardedVideoConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the source name.
      EXPECT_EQ(std::string(e.what()).rfind("ads.json", 0), 0u) << e.what();
    }
  }
}

TEST(RewardedVideoConfigTest, LoadsAFileAndNamesOneItCannotRead) {
  testing::TempDir dir;
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // Load reads it.
  std::ofstream(dir / "ads.json") << R"({"placements": [{"name": "Continue"}]})";
  // The loaded settings last only for this statement, so the found pointer is compared at once and
  // not kept.
  EXPECT_NE(RewardedVideoConfig::Load(dir / "ads.json").Find("Continue"), nullptr);
  try {
    RewardedVideoConfig::Load(dir / "missing.json");
    ADD_FAILURE() << "loaded a missing file";
  } catch (const RewardedVideoConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace SnapOpen::engine

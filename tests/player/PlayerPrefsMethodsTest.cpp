// Typed local settings, the boxed values they take, and the stored forms of the level
// counters and of days.
#include <gtest/gtest.h>

#include "lock/GameMode.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/TempDir.h"
#include "player/LocalDate.h"
#include "player/PlayerPrefsMethods.h"
#include "player/SerializableArray.h"

namespace SnapOpen {
namespace {

using Kind = BoxedValue::Kind;

// Each test gets its own preferences file in a temporary directory. The static PlayerPrefsMethods
// calls take no store argument, so the tests check them by reading and writing the same keys
// directly through prefs.
class PlayerPrefsMethodsTest : public ::testing::Test {
 protected:
  // Declared before the engine because members are destroyed in reverse order: the engine and its
  // Prefs service go first, while the directory is still there.
  engine::testing::TempDir dir;
  engine::Engine engine;
  engine::Prefs& prefs = engine.AddService<engine::Prefs>(dir / "prefs.json");
};

TEST(BoxedValueTest, TheKindIsTheExactTypeOfTheValue) {
  // A null const char* has to be caught before it becomes a string, so it counts as Null, while
  // "us" counts as String.
  const std::pair<BoxedValue, Kind> cases[] = {
      {BoxedValue(), Kind::Null},
      {nullptr, Kind::Null},
      {static_cast<const char*>(nullptr), Kind::Null},
      {7, Kind::Int},
      {1.5f, Kind::Float},
      {true, Kind::Bool},
      {"us", Kind::String},
      {std::string("us"), Kind::String},
      {GameMode::Shifty, Kind::Other},  // an enumeration is not an int
      {1.5, Kind::Other},               // a double is not a float
      {7L, Kind::Other},
      {'x', Kind::Other},
      {std::optional<std::string>("x"), Kind::Other},
  };
  for (const auto& [value, kind] : cases) EXPECT_EQ(value.kind(), kind) << static_cast<int>(kind);
  EXPECT_EQ(BoxedValue(GameMode::Shifty).Get<GameMode>(), GameMode::Shifty);
  EXPECT_FALSE(BoxedValue(GameMode::Shifty).Is<int>());
  // Get does not convert between kinds: a boxed 7 read as bool throws instead of giving true.
  EXPECT_THROW(BoxedValue(7).Get<bool>(), std::bad_variant_access);
}

TEST_F(PlayerPrefsMethodsTest, AMissingKeyIsCreatedWithItsDefault) {
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("dailyRewardNum", -1).Get<int>(), -1);
  EXPECT_EQ(prefs.TypeOf("dailyRewardNum"), engine::PrefType::Int);
  // The fallback 99 differs from the default -1, so reading -1 shows that PrefsGet wrote the
  // default to the store and did not merely return it.
  EXPECT_EQ(prefs.GetInt("dailyRewardNum", 99), -1);

  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("preferredRegion", "us").Get<std::string>(), "us");
  EXPECT_EQ(prefs.GetString("preferredRegion"), "us");
  EXPECT_TRUE(PlayerPrefsMethods::PrefsGet("showIntro", true).Get<bool>());
  EXPECT_EQ(prefs.GetInt("showIntro"), 1);
  EXPECT_FLOAT_EQ(PlayerPrefsMethods::PrefsGet("volume", 0.25f).Get<float>(), 0.25f);
  EXPECT_EQ(prefs.TypeOf("volume"), engine::PrefType::Float);

  // The stored value wins over a later default.
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("dailyRewardNum", 5).Get<int>(), -1);

  // Today's date as the default: the first daily check then sees zero days.
  const std::string today = LocalDate::ToText(LocalDate::Today(LocalDate::Now));
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastDailyReward", today).Get<std::string>(), today);
  EXPECT_EQ(prefs.GetString("lastDailyReward"), today);
}

TEST_F(PlayerPrefsMethodsTest, ABoolIsTrueOnlyForAStoredOne) {
  // Only a stored 1 reads as true; 2 and -1 are false although they are nonzero. The default
  // passed below is true, so each false must come from the stored number.
  for (const auto& [stored, reads] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
    prefs.SetInt("rocketHat", stored);
    EXPECT_EQ(PlayerPrefsMethods::PrefsGet("rocketHat", true).Get<bool>(), reads) << stored;
  }
  PlayerPrefsMethods::PrefSet("showTutorial", false);
  // The fallback 7 tells a stored 0 apart from a key that was never written.
  EXPECT_EQ(prefs.GetInt("showTutorial", 7), 0);
  PlayerPrefsMethods::PrefSet("showTutorial", true);
  EXPECT_EQ(prefs.GetInt("showTutorial"), 1);
}

TEST_F(PlayerPrefsMethodsTest, NullAndOtherTypesTouchNothing) {
  for (const BoxedValue& value : {BoxedValue(), BoxedValue(GameMode::Memory), BoxedValue(2.5), BoxedValue(7L)}) {
    PlayerPrefsMethods::PrefSet("lastPlayed", value);
    EXPECT_FALSE(prefs.HasKey("lastPlayed"));
    // With a default of an unsupported kind, PrefsGet hands that default back and, unlike with an
    // int, string, bool or float, does not create the key.
    const BoxedValue got = PlayerPrefsMethods::PrefsGet("lastPlayed", value);
    EXPECT_EQ(got.kind(), value.kind());
    EXPECT_FALSE(prefs.HasKey("lastPlayed"));
  }
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastPlayed", GameMode::Memory).Get<GameMode>(), GameMode::Memory);
  // A stored key is not read through a default of another type either.
  prefs.SetInt("lastPlayed", 3);
  EXPECT_EQ(PlayerPrefsMethods::PrefsGet("lastPlayed", GameMode::Memory).Get<GameMode>(), GameMode::Memory);
  EXPECT_TRUE(PlayerPrefsMethods::PrefsGet("lastPlayed", nullptr).isNull());
}

TEST(SerializableArrayTest, StoresTheCountersAsCompactJson) {
  const SerializableArray<int> levels{{1, 1, 1, 1, 1}};
  EXPECT_EQ(levels.ToJson(), R"({"values":[1,1,1,1,1]})");
  // Spaces in the input are accepted, although ToJson writes none.
  EXPECT_EQ(SerializableArray<int>::FromJson(R"({ "values" : [3, 2, 1, 1, 40] })")->values,
            (std::vector<int>{3, 2, 1, 1, 40}));
  // Malformed text, a missing "values" key, and values that are not an array of numbers all give
  // an empty result, not a partly filled array.
  for (const char* bad : {"", "[1,1]", R"({"values":"1,1"})", R"({"values":["a"]})", R"({"other":[1]})", "{"})
    EXPECT_FALSE(SerializableArray<int>::FromJson(bad)) << bad;
}

TEST(LocalDateTest, DaysAreStoredTheSameWayInEveryLocale) {
  using namespace std::chrono;
  const local_days day{year{2024} / 3 / 4};
  EXPECT_EQ(LocalDate::ToText(day), "2024-03-04");
  EXPECT_EQ(LocalDate::FromText("2024-03-04"), day);
  EXPECT_EQ(LocalDate::FromText("2024-02-29"), local_days{year{2024} / 2 / 29});
  // The whole text must match the zero-padded form, so "2024-3-4" and a trailing x fail. The day
  // must also exist: 29 February is read for 2024 but not for 2023.
  for (const char* unreadable : {"3/4/2024", "04.03.2024", "2023-02-29", "2024-13-01", "2024-3-4", "", "2024-03-04x"})
    EXPECT_FALSE(LocalDate::FromText(unreadable)) << unreadable;
  // The clock is passed in as a callable. The time of day is cut off, not rounded, so 23:59 on 4
  // March still gives 4 March.
  EXPECT_EQ(LocalDate::Today([] { return local_days{year{2024} / 3 / 4} + 23h + 59min; }), day);
}

}  // namespace
}  // namespace SnapOpen

/*
 * Checks the ordinal suffixes against a table and the animated number label on a manual clock. The
 * label tests start a tween on a text component, run the clock part way or past the end, and read
 * the string that is shown.
 */
#include "app/Utilities.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/render/text/Text.h"

namespace SnapOpen {
namespace {

TEST(UtilitiesTest, OrdinalSuffixesFollowTheLastTwoDigits) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {
      {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},   {11, "11th"},
      {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"},
      {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"}, {0, "0th"},
      // Remainders of a negative number are negative: never 1, 2 or 3.
      {-1, "-1th"},   {-2, "-2th"},   {-11, "-11th"}, {-21, "-21th"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utilities::Ordinal(c.number), c.text) << c.number;
}

using AnimateTextTest = testing::WidgetFixture;

TEST_F(AnimateTextTest, CountsInWholeNumbersAndEndsOnTheTarget) {
  engine::Text* text = nullptr;
  Load([&](engine::Scene& scene) { text = &scene.CreateNode("Stars").AddComponent<engine::Text>(); });
  text->text = "40";
  Utilities::AnimateText(*text, 40.f, 50.f, .8f);
  Run(.4f);
  // Half of the .8 s has passed, so the number must lie strictly between the two ends.
  int shown = std::stoi(text->text);
  EXPECT_GT(shown, 40);
  EXPECT_LT(shown, 50);
  EXPECT_EQ(text->text.find('.'), std::string::npos);
  // Brings the total to .85 s, just past the tween's .8 s.
  Run(.45f);
  EXPECT_EQ(text->text, "50");
}

TEST_F(AnimateTextTest, CountingDownThroughZeroNeverShowsMinusZero) {
  engine::Text* text = nullptr;
  Load([&](engine::Scene& scene) { text = &scene.CreateNode("Stars").AddComponent<engine::Text>(); });
  std::vector<std::string> seen;
  // Values between -.5 and 0, such as the target -.3, round to zero but keep their sign, which
  // plain formatting prints as "-0". Each update's text is recorded because the slip could show in
  // mid-count only.
  Utilities::AnimateText(*text, 3.f, -.3f, .5f).OnUpdate([&] { seen.push_back(text->text); });
  Run(.6f);
  EXPECT_EQ(text->text, "0");
  for (const auto& s : seen) EXPECT_NE(s, "-0");
}

}  // namespace
}  // namespace SnapOpen


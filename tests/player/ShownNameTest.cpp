// How names are shown and which typed names the entry refuses.
#include <gtest/gtest.h>

#include "player/ShownName.h"

namespace SnapOpen {
namespace {

// A name stored before invisible characters were refused still reads as its letters.
TEST(ShownNameTest, InvisibleCharactersAreLeftOutAndANamelessPlayerReadsAsTheirId) {
  EXPECT_EQ(ShownName::Of("A\u200bB\u200f\u2060C"), "ABC");
  EXPECT_EQ(ShownName::Of("ZOË 42"), "ZOË 42");
  EXPECT_EQ(ShownName::Of("ZOË 42", "p-19c4f2a"), "ZOË 42");
  EXPECT_EQ(ShownName::Of("", "p-19c4f2a"), "PLAYER 4F2A");
  EXPECT_EQ(ShownName::Of("\u200b \u3000", "7"), "PLAYER 7");
  EXPECT_EQ(ShownName::Of("", ""), "PLAYER ");
}

TEST(ShownNameTest, TheEntryRefusesBlankInvisibleAndOverlongNames) {
  EXPECT_TRUE(ShownName::Refusal("ACE PILOT").empty());
  EXPECT_TRUE(ShownName::Refusal("ZOË").empty());
  for (const char* typed : {"", " ", "\u3000\u00a0", "\u200b"}) EXPECT_FALSE(ShownName::Refusal(typed).empty()) << typed;
  EXPECT_NE(ShownName::Refusal("A\u2060B"), ShownName::Refusal("  "));
  EXPECT_FALSE(ShownName::Refusal("ABCDEFGHIJKLMNOPQ").empty());
}

}  // namespace
}  // namespace SnapOpen

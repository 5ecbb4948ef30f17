/*
 * Checks that links read from JSON replace the built-in ones key by key and that bad input throws.
 */
#include "app/GameSettings.h"

#include <gtest/gtest.h>

namespace SnapOpen {
namespace {

TEST(GameSettingsTest, LinksComeFromTheFileAndKeepDefaultsWhenMissing) {
  auto settings = GameSettings::FromJson(R"({"socialPageUrl": "https://a.example/x"})");
  EXPECT_EQ(settings.socialPageUrl, "https://a.example/x");
  EXPECT_EQ(settings.chatInviteUrl, GameSettings{}.chatInviteUrl);
  // A known key of the wrong type throws like malformed text, instead of falling back to the
  // default.
  EXPECT_THROW(GameSettings::FromJson(R"({"chatInviteUrl": 3})"), std::runtime_error);
  EXPECT_THROW(GameSettings::FromJson("not json"), std::runtime_error);
  EXPECT_EQ(GameSettings::Load(SNAPOPEN_SOURCE_ASSETS).socialPageUrl.rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace SnapOpen

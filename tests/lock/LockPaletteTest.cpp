// A star goal stays visible on every band's goal marker, and the level's title on every
// band's sky.
#include <gtest/gtest.h>

#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/LockPalette.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Graphic.h"
#include "scenes/LockBuilder.h"

namespace SnapOpen {
namespace {

// Checks colour contrast at two levels: the first two tests run the colour-choosing functions over
// the theme loaded from the source assets, and the last builds a real lock and reads the colour
// its star sprite ends up with. EXPECT rather than ASSERT lets one run report every failing band
// by name.
TEST(LockPaletteTest, TheStarStandsOutOnEveryBandsGoalMarker) {
  const Theme theme = Theme::Load(SNAPOPEN_SOURCE_ASSETS);
  std::vector<ThemeBand> bands = theme.bands();
  // The multiplayer band is held apart from the list, so it is added to this local copy to be
  // checked too.
  bands.push_back(theme.multiplayer());
  for (const ThemeBand& band : bands) {
    const engine::Color goal = band.palette.colors.at(3);
    EXPECT_GE(LockPalette::Contrast(band.palette.StarColor(), goal), LockPalette::kMinStarContrast) << band.name;
  }
  // Gold where it shows, as on the first band's pink marker.
  EXPECT_EQ(LockPalette::Default().StarColor().r, engine::Color::FromHex("#FFE066").r);
}

TEST(LockPaletteTest, TheLevelTitleReadsOnEveryBandsSky) {
  const Theme theme = Theme::Load(SNAPOPEN_SOURCE_ASSETS);
  std::vector<ThemeBand> bands = theme.bands();
  bands.push_back(theme.multiplayer());
  for (const ThemeBand& band : bands) {
    const ColorGradient& sky = band.gradient;
    // One title colour is picked for the whole gradient, so it must hold at several points; .75 is
    // three quarters of the way from start to end.
    for (float height : {.75f, .85f, .95f}) {
      const engine::Color behind = engine::Color::Lerp(sky.start, sky.end, height);
      EXPECT_GE(LockPalette::Contrast(InGameUI::TitleColorOn(sky), behind), 1.8f) << band.name << " at " << height;
    }
  }
}

TEST(LockPaletteTest, ALockTakesTheStarColourWithItsPalette) {
  engine::Engine engine;
  engine::Node& root = engine.scenes().CreateScene("lock").CreateNode("Holder");
  LockAnimator& animator = *BuildLock(root, LockBuildOptions{.pressable = false}).animator;
  LockPalette yellow = LockPalette::Default();
  // This yellow lies close to the default gold #FFE066, so a star that kept its old colour would
  // barely show.
  yellow.colors[3] = engine::Color::FromHex("#FFD23F");
  animator.ChangeLockPalette(yellow);
  EXPECT_GE(LockPalette::Contrast(animator.starSprite->color, yellow.colors[3]), LockPalette::kMinStarContrast);
}

}  // namespace
}  // namespace SnapOpen

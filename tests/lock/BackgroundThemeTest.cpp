/*
 * Reads the shipped theme, feeds broken JSON to the parser and builds the background in a bare
 * engine scene. The first test holds the shipped data to rules that parsing alone does not
 * enforce, such as a different particle kind for each band. The last one takes that same data
 * through the builder, so its particle slots are compared with the theme's bands by index. An
 * engine needs its tween service added before the scene is built here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/AssetsDir.h"
#include "lock/GradientBackground.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/TweenManager.h"
#include "scenes/BackgroundBuilder.h"

namespace SnapOpen {
namespace {

TEST(BackgroundThemeTest, TheShippedThemeGivesEveryBandItsOwnLook) {
  const Theme theme = Theme::Load(AssetsDir());
  ASSERT_GE(theme.bands().size(), Theme::kMinBands);
  // Bands fill the particle slots from 0 upwards and slot 11 belongs to the multiplayer look, so
  // one kind is held back from the bands.
  ASSERT_LE(theme.bands().size(), kBackgroundParticleKinds - 1) << "a band past 10 would share the match's system";
  // Seeding the set with the multiplayer kind makes a band that reuses it fail the insert below,
  // just as a repeat between two bands does.
  std::set<BackgroundParticles> kinds{theme.multiplayer().particles};
  for (std::size_t i = 0; i < theme.bands().size(); ++i) {
    const ThemeBand& band = theme.bands()[i];
    EXPECT_EQ(band.palette.colors.size(), 5u);
    EXPECT_TRUE(kinds.insert(band.particles).second) << "band " << i << " repeats " << BackgroundParticlesName(band.particles);
    // Only neighbours are compared, so two bands further apart may share a gradient.
    if (i > 0) {
      EXPECT_NE(band.gradient, theme.bands()[i - 1].gradient) << "band " << i;
    }
  }
  EXPECT_EQ(theme.LevelGradients().size(), theme.bands().size());
  EXPECT_EQ(theme.LockPalettes()[2].colors, theme.bands()[2].palette.colors);
}

TEST(BackgroundThemeTest, BadThemesAreRejectedWithTheReason) {
  const std::string band =
      R"({"name": "A", "particles": "snow", "gradient": {"bottom": "#102030", "top": "#405060"},
          "palette": {"body": "#FFFFFF", "face": "#000000", "ring": "#FFFFFF", "goal": "#FF0000", "hat": "#CCCCCC"}})";
  // Repeats one valid band and can append a different one at the end. themeOf(7, extra) therefore
  // has eight bands, enough for the minimum, with the extra one at index 7, which is the number
  // its error message names.
  auto themeOf = [&](int bands, const std::string& extraBand = "") {
    std::string list;
    for (int i = 0; i < bands; ++i) list += (i ? "," : "") + band;
    if (!extraBand.empty()) list += "," + extraBand;
    return R"({"bands": [)" + list + R"(], "multiplayer": )" + band + "}";
  };
  // Eight identical bands load, so distinct looks are a demand on the shipped theme and not on the
  // parser.
  EXPECT_NO_THROW(Theme::FromJson(themeOf(8)));

  struct Case {
    std::string text;
    std::string reason;
  };
  // The unknown field case also has an empty band list and no multiplayer entry, so it pins the
  // order of the checks: the stray field is reported ahead of both.
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {themeOf(7), "at least 8 bands"},
      {R"({"bands": [], "colours": 1})", "unknown field \"colours\""},
      {themeOf(7, R"({"particles": "rain", "gradient": {"bottom": "#000000", "top": "#000000"},
                       "palette": {"body": "#FFFFFF", "face": "#000000", "ring": "#FFFFFF", "goal": "#FF0000", "hat": "#CCCCCC"}})"),
       "band 7: \"particles\" must name"},
      {themeOf(7, R"({"particles": "snow", "gradient": {"bottom": "#00000", "top": "#000000"},
                       "palette": {"body": "#FFFFFF", "face": "#000000", "ring": "#FFFFFF", "goal": "#FF0000", "hat": "#CCCCCC"}})"),
       "gradient bottom: \"#00000\" is not a colour"},
      {themeOf(7, R"({"particles": "snow", "gradient": {"bottom": "#000000", "top": "#000000"},
                       "palette": {"body": "#FFFFFF", "face": "#000000", "ring": "#FFFFFF", "goal": "#FF0000"}})"),
       "palette: \"hat\" is missing"},
  };
  for (const Case& c : cases) {
    try {
      Theme::FromJson(c.text, "theme.json");
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const ThemeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(BackgroundThemeTest, TheBuilderGivesTheBackgroundTwelveSystemsInBandOrderBehindTheLock) {
  engine::Engine engine;
  engine.AddService<engine::TweenManager>();
  engine::Scene& scene = engine.scenes().CreateScene("game");
  const Theme theme = Theme::Load(AssetsDir());
  BackgroundParts parts = BuildBackground(scene, theme, {0.f, -0.08f});
  GradientBackground& background = parts.background;

  ASSERT_EQ(background.particles.size(), kBackgroundParticleKinds);
  for (std::size_t i = 0; i < kBackgroundParticleKinds; ++i) {
    // With eight bands, slots 0 to 7 take the bands' kinds, slot 11 takes the multiplayer kind,
    // and slots 8 to 10 fall back to the kind whose enum value equals the slot.
    const BackgroundParticles kind = i < theme.bands().size() ? theme.bands()[i].particles
                                     : i == 11                ? theme.multiplayer().particles
                                                              : static_cast<BackgroundParticles>(i);
    const engine::ParticleSystem& ps = *background.particles[i];
    EXPECT_NE(ps.node().name().find(BackgroundParticlesName(kind)), std::string::npos) << ps.node().name();
    EXPECT_FALSE(ps.node().activeSelf());
    EXPECT_GT(ps.particleCount(), 0u) << "already drifting when first shown";
    EXPECT_LT(ps.sortingOrder, 0) << "behind the lock";
    EXPECT_GT(ps.sortingOrder, background.backgroundGradient->sortingOrder) << "in front of the gradient";
  }
  const ColorGradient first = theme.bands().front().gradient;
  EXPECT_EQ(background.current1, first.start);
  EXPECT_EQ(background.current2, first.end);

  background.ChangeParticle(11);
  // With true as the second argument the material must show the new colour at once, as no engine
  // step runs before the check. Its _Color1 is the gradient's end.
  background.ChangeColor(theme.multiplayer().gradient, true);
  EXPECT_EQ(background.backgroundGradient->material->GetColor("_Color1"), theme.multiplayer().gradient.end);
}

}  // namespace
}  // namespace SnapOpen

/*
 * Runs the backdrop's cinematic transition and its turning rays on a hand-driven clock. The scene
 * builder makes the effects, the tween service moves them, and the tests sample bar heights, the
 * game canvas's alpha, the flash's alpha and the ray angle at chosen times. The tween service has
 * to be added before the scene is built, and one frame must pass before a test starts so that
 * Start has run.
 */
#include <gtest/gtest.h>

#include "lock/ExtraEffectsCanvas.h"
#include "lock/GodraySpin.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/CanvasGroup.h"
#include "platform/tween/TweenManager.h"
#include "scenes/BackgroundBuilder.h"

namespace SnapOpen {
namespace {

constexpr float kFrame = 1.f / 60.f;

// Bands made here differ only in their particle kind.
ThemeBand Band(BackgroundParticles kind) {
  return {"band", {engine::Color::FromHex("#203040"), engine::Color::FromHex("#405060")}, LockPalette::Default(), kind};
}

// The effects and rays as the scene builder makes them, with a game canvas to fade.
class BackgroundEffectsTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::Scene& scene = engine.scenes().CreateScene("game");
  engine::CanvasGroup* game = nullptr;
  ExtraEffectsCanvas* effects = nullptr;
  GodraySpin* godray = nullptr;

  void SetUp() override {
    engine.AddService<engine::TweenManager>();
    // Eight equal Snow bands and a Warp one for matches; the tests below don't depend on which
    // band is shown.
    const Theme theme(std::vector<ThemeBand>(8, Band(BackgroundParticles::Snow)), Band(BackgroundParticles::Warp));
    BackgroundParts parts = BuildBackground(scene, theme, {0.f, -0.08f});
    game = &scene.CreateNode("Game Canvas").AddComponent<engine::CanvasGroup>();
    effects = &parts.effects;
    effects->gameCanvas = game;
    godray = &parts.godray;
    engine.Step(kFrame);  // Start
  }

  void Run(float seconds) { engine.Advance(seconds, kFrame); }
  float Flash() const { return effects->flashCanvas->alpha; }
};

TEST_F(BackgroundEffectsTest, CinematicPopShowsBarsFadesTheGameAndFlashesAfterTheDelay) {
  ASSERT_EQ(effects->barsRects.size(), 3u);  // the holder and its two bars
  effects->CinematicPop(true, 0.5f);
  // Still 0.05 s short of the delay, so nothing may have moved yet.
  Run(0.45f);
  EXPECT_FLOAT_EQ(game->alpha, 1.f);
  EXPECT_FLOAT_EQ(Flash(), 0.f);
  for (engine::Node* rect : effects->barsRects) EXPECT_FLOAT_EQ(rect->rect.sizeDelta.y, 0.f);

  Run(0.25f);  // 0.2 s in: the flash at its peak
  EXPECT_NEAR(Flash(), 0.8f, 0.02f);
  Run(0.15f);  // 0.35 s in
  EXPECT_FLOAT_EQ(game->alpha, 0.f);
  for (engine::Node* rect : effects->barsRects) {
    EXPECT_FLOAT_EQ(rect->rect.sizeDelta.y, 200.f) << rect->name();
    // Only the height is animated. The holder has no width of its own, while the two bars keep the
    // full 1080.
    EXPECT_FLOAT_EQ(rect->rect.sizeDelta.x, rect == effects->cinematicBarsHolder ? 0.f : 1080.f) << "width kept";
  }
  Run(0.1f);
  EXPECT_FLOAT_EQ(Flash(), 0.f);

  // A full second leaves room to catch the fade halfway, and shows that the duration is read when
  // the call is made.
  effects->cinematicTransitionDuration = 1.f;
  effects->CinematicPop(false, 0.f);
  Run(0.5f);
  EXPECT_GT(game->alpha, 0.f);
  EXPECT_LT(game->alpha, 1.f);
  EXPECT_FLOAT_EQ(Flash(), 0.f);  // no flash on the way back
  // 1.05 s since the call, just past the chosen duration.
  Run(0.55f);
  EXPECT_FLOAT_EQ(game->alpha, 1.f);
  for (engine::Node* rect : effects->barsRects) EXPECT_FLOAT_EQ(rect->rect.sizeDelta.y, 0.f);
}

TEST_F(BackgroundEffectsTest, TheRaysKeepTurningAtAnEvenPace) {
  engine::Node& rays = *godray->godrayObject;
  Run(5.f);
  // 90° in 5 s is 18° a second, or 20 s a turn. One frame is 0.3°, so the 1° tolerance absorbs the
  // frame already run in SetUp.
  EXPECT_NEAR(rays.localEulerAngles.z, 90.f, 1.f);
  Run(5.f);
  EXPECT_NEAR(rays.localEulerAngles.z, 180.f, 1.f);
  Run(15.f);  // past the first full turn: the loop goes on
  // 25 s make 450°, which is 90° after the remainder. The remainder lets the angle either keep
  // growing or start again at each turn.
  EXPECT_NEAR(std::fmod(rays.localEulerAngles.z, 360.f), 90.f, 1.f);
  EXPECT_EQ(rays.localEulerAngles.x, 0.f);
  EXPECT_EQ(rays.localEulerAngles.y, 0.f);
}

}  // namespace
}  // namespace SnapOpen

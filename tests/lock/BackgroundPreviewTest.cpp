// Pictures of the game scene's backdrop at every band, for looking at: run with
// --gtest_also_run_disabled_tests; PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/AssetsDir.h"
#include "lock/ExtraEffectsCanvas.h"
#include "lock/GradientBackground.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "scenes/BackgroundBuilder.h"
#include "scenes/LockBuilder.h"

namespace SnapOpen {
namespace {

// Each look is saved twice, at normal particle speed and at eight times that speed, followed by
// one picture of the cinematic bars. The checks only ask whether the files could be written; the
// pictures need a person to judge them.
TEST(BackgroundPreviewTest, DISABLED_WritesEveryBand) {
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  const Theme theme = Theme::Load(AssetsDir());

  engine::Engine engine;
  engine::Window window(engine::WindowSettings{"background", 540, 960, true});
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::FontLibrary>();
  engine.AddService<engine::Renderer>(window);
  engine::Scene& scene = engine.scenes().CreateScene("game");
  auto& camera = scene.CreateNode("Camera").AddComponent<engine::Camera>();
  // Half the visible height, so the frame shows 0.76 units from top to bottom, close around the
  // lock.
  camera.orthographicSize = 0.38f;
  BackgroundParts parts = BuildBackground(scene, theme, {0.f, -0.08f});
  Lock& lock = BuildLock(scene.CreateNode("World"), LockBuildOptions{"Local Lock", false, false});
  lock.node().localPosition.y = -0.05f;
  lock.animator->numText->text = "7";

  // The colours are changed at once, but a new particle system scales in and needs time to fill
  // the screen, hence the 3 s before the first picture. Steps of 0.1 s keep the run short. The
  // system must be changed before currentSystem is used for the fast picture.
  auto shoot = [&](int system, const ColorGradient& gradient, const LockPalette& palette, const std::string& name) {
    parts.background.ChangeParticle(system);
    parts.background.ChangeColor(gradient, true);
    lock.animator->ChangeLockPalette(palette);
    engine.Advance(3.f, 0.1f);
    EXPECT_TRUE(window.SavePng(out + "/" + name + ".png"));
    parts.background.currentSystem->simulationSpeed = 8.f;
    engine.Advance(0.5f, 0.1f);
    EXPECT_TRUE(window.SavePng(out + "/" + name + "-fast.png"));
    // Puts the speed back before the next call switches to another system.
    parts.background.currentSystem->simulationSpeed = 1.f;
  };
  // The band's index doubles as the number of its particle system.
  for (std::size_t i = 0; i < theme.bands().size(); ++i)
    shoot(static_cast<int>(i), theme.bands()[i].gradient, theme.bands()[i].palette, "band" + std::to_string(i));
  // A match has its own gradient and uses system 11; the lock borrows the first band's palette.
  shoot(11, theme.multiplayer().gradient, theme.bands()[0].palette, "match");

  parts.effects.CinematicPop(true, 0.f);
  // With no delay, 0.35 s is enough for the bars to reach full height.
  engine.Advance(0.35f);
  EXPECT_TRUE(window.SavePng(out + "/cinematic.png"));
}

}  // namespace
}  // namespace SnapOpen

// Pictures of the lock's bursts, of the lose screen with the buy-a-hat prompt and the
// continue offer, and of the payout panel over a game, for looking at: run with
// --gtest_also_run_disabled_tests; PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/AssetsDir.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "lock/Theme.h"
#include "platform/ads/LocalRewardedVideo.h"
#include "platform/ads/RewardedVideoConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/TempDir.h"
#include "platform/core/Random.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/GameScene.h"
#include "services/AdManager.h"

namespace SnapOpen {
namespace {

// Level 1 needs a single hit, so the tap on the star also wins the round, and the pictures catch
// the star burst together with the lock popping.
TEST(LockEffectsPreviewTest, DISABLED_StarHitAndPop) {
  // getenv gives null when the variable is unset, and a std::string must not be built from null,
  // so the pointer is tested first.
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  constexpr float kFrame = 1.f / 60.f;

  engine::Engine engine;
  engine::Window window(engine::WindowSettings{"effects", 540, 960, true});
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::FontLibrary>();
  engine.AddService<engine::Renderer>(window);
  engine::Random::InitState(4);
  GameSceneSettings settings{GameMode::Classic, 1, HatDatabase::Load(AssetsDir()),
                             std::make_shared<const Theme>(Theme::Load(AssetsDir()))};
  // The settings are captured by value, so the builder holds its own shares of the hats and the
  // theme for as long as it stays registered. The scene is built during the load that follows, so
  // GameManager::instance is used only after time has been advanced.
  engine.scenes().Register(1, "game", [settings](engine::Scene& scene) { BuildGameScene(scene, settings); });
  engine.scenes().LoadSceneAsync(1);
  engine.Advance(1.f, kFrame);

  Lock& lock = *GameManager::instance->playerLock;
  LockUtils::goalPositions[0].isStar = true;
  // The goal was already taken from the table when the scene was built, so the lock is reset to
  // index 0 to pick up the star set just above.
  lock.ResetLock(0);
  engine.Advance(0.3f, kFrame);
  // The first touch sets the dial turning. The loop then steps frame by frame until the needle is
  // inside the tap window, and the second touch is the hit.
  lock.CheckGoal();
  while (!LockUtils::IsCorrectTap(lock.dialAngle, lock.goalAngle)) engine.Step(kFrame);
  lock.CheckGoal();
  float shown = 0.f;
  for (float t : {0.05f, 0.15f, 0.3f, 0.5f}) {
    // The times are measured from the hit, so only the difference from the last picture is
    // advanced: 0.05, 0.1, 0.15 and 0.2 s. File names carry hundredths of a second, from burst-5
    // to burst-50.
    engine.Advance(t - shown, kFrame);
    shown = t;
    EXPECT_TRUE(window.SavePng(out + "/burst-" + std::to_string(static_cast<int>(t * 100)) + ".png"));
  }
}

TEST(LockEffectsPreviewTest, DISABLED_LoseScreenWithTheHatPrompt) {
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  // Preferences go to a temporary directory, so a run does not touch a real player's saved data.
  // It is declared before the engine and therefore destroyed after it, so the directory outlasts
  // the service that uses it.
  engine::testing::TempDir data;
  engine::Engine engine;
  engine::Window window(engine::WindowSettings{"lose", 540, 960, true});
  engine.AddService<engine::Prefs>(data.path() / "prefs.json");
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::FontLibrary>();
  engine.AddService<engine::Renderer>(window);
  GameSceneSettings settings{GameMode::Classic, 3, HatDatabase::Load(AssetsDir()),
                             std::make_shared<const Theme>(Theme::Load(AssetsDir()))};
  engine.scenes().Register(1, "game", [settings](engine::Scene& scene) {
    scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
    BuildGameScene(scene, settings);
  });
  engine.scenes().LoadSceneAsync(1);
  engine.Advance(1.f, 0.1f);
  // The status is static and would carry over into later tests, which is why it is put back to Off
  // at the end.
  PlayerManager::status = ConnectionStatus::Connected;
  PlayerManager::instance->displayStars = 620;
  // The loss is reported straight to the game manager, with no dial run, at the same level 3 the
  // scene was built with.
  GameManager::instance->EndRound(false, 3);
  engine.Advance(1.f, 0.05f);
  EXPECT_TRUE(window.SavePng(out + "/lose-with-prompt.png"));
  PlayerManager::status = ConnectionStatus::Off;
}


// Walks one game through its panels at two portrait sizes and one landscape size. The steps depend
// on each other: the offer must be declined before the choices show, and the game is restarted
// before the payout is opened over it.
TEST(LockEffectsPreviewTest, DISABLED_PanelsAtThreeSizes) {
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // Engine, window and preferences are made anew for each size, so stars or panels left by one
    // pass cannot show up in the next.
    engine::testing::TempDir data;
    engine::Engine engine;
    engine::Window window(engine::WindowSettings{"panels", w, h, true});
    engine.AddService<engine::Prefs>(data.path() / "prefs.json");
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::FontLibrary>();
    engine.AddService<engine::Renderer>(window);
    GameSceneSettings settings{GameMode::Classic, 6, HatDatabase::Load(AssetsDir()),
                               std::make_shared<const Theme>(Theme::Load(AssetsDir()))};
    engine.scenes().Register(1, "game", [settings](engine::Scene& scene) {
      engine::Node& managers = scene.CreateNode("Managers");
      managers.AddComponent<PlayerManager>();
      auto& video = managers.AddComponent<engine::LocalRewardedVideo>();
      video.config = engine::RewardedVideoConfig::Load(AssetsDir() / "ads.json");
      auto& ads = managers.AddComponent<AdManager>();
      // The three platform fields get the same key from the config, so it makes no difference
      // which of them is read on the machine running this.
      ads.desktopAdKey = ads.androidAdKey = ads.iOSAdKey = video.config.applicationKeys.desktop;
      ads.rewardedVideo = &video;
      BuildGameScene(scene, settings);
    });
    engine.scenes().LoadSceneAsync(1);
    engine.Advance(1.f, 0.1f);
    PlayerManager::status = ConnectionStatus::Connected;
    PlayerManager::instance->displayStars = 120;
    // Level 6 also stands in the scene settings and in the EndRound call below; change the three
    // together so the panels show one consistent game.
    PlayerManager::instance->currentLevels.values[0] = 6;
    GameManager::instance->InitializeGame(GameMode::Classic, false, false);
    engine.Advance(.5f, 0.05f);
    GameManager::instance->EndRound(false, 6);
    engine.Advance(1.5f, 0.05f);
    EXPECT_TRUE(window.SavePng(out + "/lose-offer-" + size + ".png"));
    GameManager::instance->gameUI->DeclineContinue();
    engine.Advance(1.f, 0.05f);
    EXPECT_TRUE(window.SavePng(out + "/lose-choices-" + size + ".png"));
    GameManager::instance->gameUI->BuyNewHat();  // short of stars
    engine.Advance(.4f, 0.05f);
    EXPECT_TRUE(window.SavePng(out + "/lose-short-" + size + ".png"));
    GameManager::instance->TryRestart();
    engine.Advance(1.f, 0.05f);
    GameManager::instance->gameUI->ShowPayout(true);
    engine.Advance(4.f, 0.05f);
    EXPECT_TRUE(window.SavePng(out + "/payout-" + size + ".png"));
    // The first payout is closed before InitPayout starts the next one, so the two pictures do not
    // show one panel on top of the other.
    GameManager::instance->gameUI->ShowPayout(false);
    GameManager::instance->gameUI->InitPayout();
    engine.Advance(3.f, 0.05f);
    EXPECT_TRUE(window.SavePng(out + "/reward-event-" + size + ".png"));
    PlayerManager::status = ConnectionStatus::Off;
  }
}

}  // namespace
}  // namespace SnapOpen

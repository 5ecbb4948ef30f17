// Pictures of the results screen of a match, for looking at: run with
// --gtest_also_run_disabled_tests; PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/AssetsDir.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerUI.h"
#include "platform/ads/FakeRewardedVideo.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/TempDir.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/GameScene.h"
#include "services/AdManager.h"

namespace SnapOpen {
namespace {

TEST(ResultsPreviewTest, DISABLED_PayoutAndMatchTable) {
  // Two window sizes times two placings make four runs and six pictures: a payout picture from
  // each run, and a match table from each run of placing 7.
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  struct Shot {
    int width, height;
  } sizes[] = {{540, 960}, {1280, 720}};
  for (const Shot& size : sizes) {
    for (int placing : {1, 7}) {
      engine::testing::TempDir data;
      engine::Engine engine;
      engine::Window window(engine::WindowSettings{"results", size.width, size.height, true});
      // The preferences go to a temporary folder made anew for each run, so nothing saved by an
      // earlier picture can change a later one.
      engine.AddService<engine::Prefs>(data.path() / "prefs.json");
      engine.AddService<engine::TweenManager>();
      engine.AddService<engine::FontLibrary>();
      engine.AddService<engine::Renderer>(window);
      GameSceneSettings settings{GameMode::Endless, 1, HatDatabase::Load(AssetsDir()),
                                 std::make_shared<const Theme>(Theme::Load(AssetsDir()))};
      // The win offers the double video; the loss has used it up.
      testing::FakeRewardedVideo videos;
      videos.capped = placing != 1;
      engine.scenes().Register(1, "game", [settings, &videos](engine::Scene& scene) {
        scene.CreateNode("Player Manager").AddComponent<PlayerManager>().playerName = "ZED";
        scene.CreateNode("Ad Manager").AddComponent<AdManager>().rewardedVideo = &videos;
        BuildGameScene(scene, settings);
      });
      engine.scenes().LoadSceneAsync(1);
      // The load is asynchronous, so frames have to run before the node exists; the next line uses
      // the found node without a null check.
      engine.Advance(1.f, 0.1f);
      auto* results = engine.scenes().FindNode("Multiplayer UI")->GetComponent<MultiplayerUI>();
      results->InitPayout(placing);
      // Six seconds is meant to outlast the count-up and the buttons that grow after it, so the
      // picture shows the panel at rest.
      engine.Advance(6.f, 0.05f);
      const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
      EXPECT_TRUE(window.SavePng(out + "/results-" + (placing == 1 ? "win-" : "loss-") + name + ".png"));
      if (placing != 7) continue;
      Lock* own = GameManager::instance->playerLock;
      own->currentCorrectTaps = 23;
      const std::string names[] = {"ANN", "BOBBY", "CLEO", "DMITRI", "EVA", "FINN", "GRETA", "HUGO", "IVY"};
      // All ten entries point to the player's own lock, so each row has the same 23 taps and only
      // the names tell the rows apart.
      std::vector<const Lock*> locks(10, own);
      // With identical locks the callback can't tell rows by its argument, so it counts its calls
      // and relies on one call per row from the top. Row 6, the seventh, returns null to mark the
      // player's own row, matching placing 7. Rows after it step back one name: row 5 is FINN, row
      // 7 is GRETA and row 9 is IVY.
      results->InitLeaderboard(locks, [&, i = 0](const Lock&) mutable -> const std::string* {
        const int row = i++;
        return row == 6 ? nullptr : &names[row < 6 ? row : row - 1];
      });
      engine.Advance(2.f, 0.05f);
      EXPECT_TRUE(window.SavePng(out + "/results-table-" + name + ".png"));
    }
  }
}

}  // namespace
}  // namespace SnapOpen

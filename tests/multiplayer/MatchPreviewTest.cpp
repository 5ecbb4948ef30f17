// Pictures of a running match, for looking at: run with --gtest_also_run_disabled_tests;
// PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/RoomFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "scenes/GameScene.h"

namespace SnapOpen::testing {
namespace {

class MatchPreviewTest : public RoomFixture {
 protected:
  void AddServices() override {
    RoomFixture::AddServices();
    engine->AddService<engine::FontLibrary>();
    engine->AddService<engine::Renderer>(*window);
  }
  void TearDown() override {
    MasterManager::ResetFlags();
    RoomFixture::TearDown();
    window.reset();
  }

  void Shoot(int width, int height) {
    const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
    const std::string out = std::string(dir ? dir : "/tmp") + "/match-" + std::to_string(width) + "x" +
                            std::to_string(height);
    window.emplace(engine::WindowSettings{"match", width, height, true});
    Online("ZED");
    auto guest = RoomWithGuest("guest");
    guest->rooms->SetNickName("AMY");
    manager->StartTheMatch();
    ASSERT_TRUE(Until([&] { return manager->playerId != 0; }));
    const float start = manager->multiplayerStartTime;
    double now = start + 3.2;

    GameSceneSettings settings;
    settings.hats = hats;
    settings.theme = std::make_shared<const Theme>(Theme::Load(AssetsDir()));
    engine->scenes().Register(1, "Game", [settings](engine::Scene& scene) { BuildGameScene(scene, settings); });
    engine->scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    Step(2);
    MasterManager::isMultiplayer = true;  // as the game's start sets it
    GameManager& game = *GameManager::instance;
    MultiplayerMatch& match = *game.multiplayerMatch;
    match.clock = [&] { return now; };
    game.InitializeGame(GameMode::Endless, true, false);
    Step(200);
    EXPECT_TRUE(window->SavePng(out + "-countdown.png"));

    now = start + 10.1;
    Step(2);
    std::vector<MultiplayerLock*> computers;
    for (engine::Node* holder : {match.lockHolderLeft, match.lockHolderRight})
      for (std::size_t i = 0; i < holder->childCount(); ++i)
        if (auto* lock = holder->GetChild(i).GetComponent<MultiplayerLock>(); lock->playerType == PlayerType::AI)
          computers.push_back(lock);
    for (MultiplayerLock* computer : computers) computer->animationCurve = engine::AnimationCurve();
    for (int i : {6, 1, 3, 7}) {
      computers[static_cast<std::size_t>(i)]->EndRound(false);
      Step(20);
    }
    Step(100);
    EXPECT_TRUE(window->SavePng(out + "-race.png"));
  }

  std::optional<engine::Window> window;
};

TEST_F(MatchPreviewTest, DISABLED_Phone) { Shoot(540, 960); }
TEST_F(MatchPreviewTest, DISABLED_Landscape) { Shoot(1280, 720); }

}  // namespace
}  // namespace SnapOpen::testing

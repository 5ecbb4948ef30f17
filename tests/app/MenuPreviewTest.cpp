// A picture of the main menu, for looking at: run with --gtest_also_run_disabled_tests;
// the PNG goes to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/AssetsDir.h"
#include "app/MasterManager.h"
#include "app/MenuManager.h"
#include "hats/HatDatabase.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/MenuBuilder.h"

namespace SnapOpen {
namespace {

TEST(MenuPreviewTest, DISABLED_WritesTheMenu) {
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  MasterManager::ResetFlags();
  engine::Window window{engine::WindowSettings{"menu", 540, 960, true}};
  engine::Engine engine;
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::FontLibrary>();
  engine.AddService<engine::InputRouter>(&window);
  engine.AddService<engine::Renderer>(window);
  std::shared_ptr<HatDatabase> hats = HatDatabase::Load(AssetsDir());
  MenuManager* menu = nullptr;
  PlayerManager* player = nullptr;
  engine.scenes().Register(0, "Menu", [&](engine::Scene& scene) {
    player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
    player->hats = hats.get();
    MainMenuParts parts = BuildMainMenu(scene, hats.get());
    player->starText = &parts.starText;
    player->gemText = &parts.gemText;
    menu = &parts.manager;
  });
  engine.scenes().LoadSceneAsync(0);
  engine.Step(1.f / 60.f);

  player->currentLevels.values = {12, 4, 1, 1, 37};
  MasterManager::gameMode = GameMode::Classic;
  player->currentHat = hats->GetHatItem(5).id;
  player->starText->text = "1250";
  player->gemText->text = "35";
  menu->ShowMenu(true);
  engine.Advance(1.5f);
  EXPECT_TRUE(window.SavePng(out + "/menu.png"));
  MasterManager::ResetFlags();
}

}  // namespace
}  // namespace SnapOpen

// A picture of the main menu, for looking at: run with --gtest_also_run_disabled_tests;
// the PNG goes to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/AssetsDir.h"
#include "app/MasterManager.h"
#include "app/MenuManager.h"
#include "app/MenuUI.h"
#include "app/OfflineBadge.h"
#include "hats/HatDatabase.h"
#include "multiplayer/MultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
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

// Builds the menu scene in an engine of its own, moves the clock by hand, and then either saves
// the drawn window as a PNG or measures it. MenuPreview owns the window and the engine, and its
// constructor leaves the scene loaded. Each test then sets player state, shows the menu and
// advances time before it reads or saves anything. The flags and the connection status are static
// and outlive a preview, so its destructor puts both back. The two tests that only write pictures
// are disabled by default; the badge test runs normally.
std::string PreviewDir() {
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  return dir ? dir : "/tmp";
}

// The menu scene as built for play, drawn into a window of the given size.
struct MenuPreview {
  // Declared before the engine because the input router and the renderer hold on to it. Members
  // are destroyed in reverse order, so the engine and its services go while the window still
  // exists.
  engine::Window window;
  engine::Engine engine;
  std::shared_ptr<HatDatabase> hats = HatDatabase::Load(AssetsDir());
  // Set by the scene callback while the constructor runs. The scene owns what they point to, so
  // they are good only as long as the engine is.
  MenuManager* menu = nullptr;
  PlayerManager* player = nullptr;
  MultiplayerMenu* multiplayer = nullptr;

  MenuPreview(int width, int height) : window(engine::WindowSettings{"menu", width, height, true}) {
    MasterManager::ResetFlags();
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::FontLibrary>();
    engine.AddService<engine::InputRouter>(&window);
    engine.AddService<engine::Renderer>(window);
    engine.scenes().Register(0, "Menu", [this](engine::Scene& scene) {
      player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
      player->hats = hats.get();
      MainMenuParts parts = BuildMainMenu(scene, hats.get());
      // The counters' texts are reached through the player from here on, as when the first test
      // writes "1250" into starText.
      player->starText = &parts.starText;
      player->gemText = &parts.gemText;
      menu = &parts.manager;
      multiplayer = parts.menuUI.multiplayerMenu;
    });
    // The callback above runs only once the scene is loaded. Tests use player and menu right after
    // construction, so the load and the step both belong in the constructor.
    engine.scenes().LoadSceneAsync(0);
    engine.Step(1.f / 60.f);
  }
  ~MenuPreview() {
    MasterManager::ResetFlags();
    // Static, and left Connected by the multiplayer picture; without this the next test in the
    // process would start connected.
    PlayerManager::status = ConnectionStatus::Off;
  }
};

TEST(MenuPreviewTest, DISABLED_WritesTheMenu) {
  MenuPreview preview(540, 960);
  PlayerManager& player = *preview.player;
  // Set before ShowMenu, which fills the mode buttons from these values: the first is Classic's
  // level, the last is Endless's best.
  player.currentLevels.values = {12, 4, 1, 1, 37};
  MasterManager::gameMode = GameMode::Classic;
  player.currentHat = preview.hats->GetHatItem(5).id;
  player.starText->text = "1250";
  player.gemText->text = "35";
  preview.menu->ShowMenu(true);
  preview.engine.Advance(1.5f);
  EXPECT_TRUE(preview.window.SavePng(PreviewDir() + "/menu.png"));
}

TEST(MenuPreviewTest, DISABLED_WritesTheMultiplayerPanel) {
  // One upright and one wide window. The size is fixed when the window is made, so each shape gets
  // a preview of its own.
  for (auto [width, height] : {std::pair{540, 960}, std::pair{1280, 720}}) {
    MenuPreview preview(width, height);
    preview.player->playerName = "ZED";
    preview.menu->ShowMenu(true);
    MultiplayerMenu& multiplayer = *preview.multiplayer;
    const char* names[] = {"ANN", "BOBBY", "CLEO", "DMITRI", "EVA", "FINN", "ZED", "GRETA", "HUGO", "IVY"};
    // Ten rows whose numbers run from 31 to 40 and from 640 down to 505. Row 6 is ZED, the
    // player's own name set above, with 37 and 550, so the picture includes the player's own row.
    for (int i = 0; i < 10; ++i) multiplayer.youLeaderboard.push_back({names[i], 31 + i, 640 - 15 * i, "id"});
    PlayerManager::status = ConnectionStatus::Connected;
    multiplayer.Show(true);
    // Set after Show, so the picture has the button enabled whatever state opening the panel left
    // it in.
    multiplayer.findMatchButton->interactable = true;
    multiplayer.UpdateLeaderboard(true);
    preview.engine.Advance(1.5f);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_TRUE(preview.window.SavePng(PreviewDir() + "/menu-multiplayer-" + size + ".png"));
    // The second picture reuses the same preview: the panel closes and the menu behind it is drawn
    // while still connected.
    multiplayer.Show(false);
    preview.engine.Advance(0.2f);
    EXPECT_TRUE(preview.window.SavePng(PreviewDir() + "/menu-battle-button-" + size + ".png"));
  }
}

// The badge at every window shape: on screen, clear of the header's counters and
// settings, and its longer word on one line at a readable size. With
// $SNAPOPEN_PREVIEW_DIR set, it also writes the header with each word for looking at.
TEST(MenuPreviewTest, TheOfflineBadgeHoldsItsWordsClearOfTheHeaderAtEverySize) {
  // Read directly and not through PreviewDir, whose fallback is /tmp: here null has to mean that
  // no picture is written.
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 2400}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    MenuPreview preview(width, height);
    preview.menu->ShowMenu(true);
    preview.engine.Advance(1.f);
    engine::Node& holder = *preview.engine.scenes().FindNode("Offline Badge");
    holder.GetComponent<OfflineBadge>()->SetEnabled(false);  // shown by hand: no backend to be out of reach of
    engine::Node& badge = holder.GetChild(0);
    badge.SetActive(true);
    engine::Text& label = *badge.GetComponentInChildren<engine::Text>();
    auto& input = preview.engine.Service<engine::InputRouter>();
    for (const char* word : {OfflineBadge::kOfflineText, OfflineBadge::kConnectingText}) {
      label.text = word;
      preview.engine.Advance(.1f);
      const engine::TextLayout& layout = label.layout();
      ASSERT_EQ(layout.lines().size(), 1u) << word;
      EXPECT_LE(layout.lines()[0].width, label.node().rect.sizeDelta.x * 1.01f) << word;  // fitted, give or take rounding
      EXPECT_GE(layout.fontSize(), 22.f) << word;
      if (dir) EXPECT_TRUE(preview.window.SavePng(std::string(dir) + "/badge-" + word + "-" + size + ".png"));
    }
    // Measured once after the loop, so the badge carries the connecting word here.
    const auto rect = input.ScreenRectOf(preview.engine, badge);
    ASSERT_TRUE(rect);
    EXPECT_GE(rect->min.x, 0.f);
    EXPECT_GE(rect->min.y, 0.f);
    EXPECT_LE(rect->max.x, static_cast<float>(width));
    EXPECT_LE(rect->max.y, static_cast<float>(height));
    for (const char* other : {"Star Counter", "Gem Counter", "Settings Button"}) {
      const auto theirs = input.ScreenRectOf(preview.engine, *preview.engine.scenes().FindNode(other));
      ASSERT_TRUE(theirs) << other;
      // Two rectangles are apart as soon as one axis separates them. Edges that just touch count
      // as apart.
      const bool apart = rect->max.x <= theirs->min.x || theirs->max.x <= rect->min.x ||
                         rect->max.y <= theirs->min.y || theirs->max.y <= rect->min.y;
      EXPECT_TRUE(apart) << other;
    }
    // The first handler at the badge's centre must be the badge node itself, so neither its own
    // label nor a widget over it may take the press first.
    ASSERT_EQ(input.HandlersAt(preview.engine, {rect->center()})[0], &badge) << "a press on the badge reaches it";
  }
}

}  // namespace
}  // namespace SnapOpen

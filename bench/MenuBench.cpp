// The menu scene: the time from start to its first interactive frame, and its frame cost.
//   build/release/bench/bench_menu
#include <benchmark/benchmark.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unistd.h>

#include "app/IntroAnimation.h"
#include "app/MasterManager.h"
#include "app/MenuManager.h"
#include "app/PopupManager.h"
#include "app/AssetsDir.h"
#include "hats/HatDatabase.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/InputRouter.h"
#include "platform/render/DrawList.h"
#include "platform/render/Graphic.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "player/PlayerPrefsMethods.h"
#include "scenes/MenuScene.h"
#include "services/SoundBank.h"

namespace {

using namespace SnapOpen;
namespace fs = std::filesystem;

constexpr float kFrame = 1.f / 60.f;

// The program's start as the game makes it, offline, with a profile whose last game
// started nothing, so that start-up ends in the menu set-up; the menu is then shown as
// on the way back from a game.
struct Menu {
  fs::path folder;
  engine::Window window{
      engine::WindowSettings{.title = "bench", .headless = true, .drawPath = engine::DrawPath::Software}};
  engine::Engine engine;
  engine::InputRouter* input = nullptr;
  engine::Renderer* renderer = nullptr;

  // With `firstLaunch` the folder holds no save: start-up plays the intro, and the menu
  // is not shown.
  Menu(const fs::path& dir, bool draw, bool firstLaunch = false) : folder(dir) {
    auto clips = std::async(std::launch::async, [] { return SoundBank::CreateClips(); });
    MasterManager::ResetFlags();
    engine::Random::InitState(7);
    engine.AddService<engine::Prefs>(folder / "prefs.json");
    if (!firstLaunch) {
      PlayerPrefsMethods::PrefSet("showIntro", false);
      PlayerPrefsMethods::PrefSet("lastPlayed", -2);
    }
    input = &engine.AddService<engine::InputRouter>(&window);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::AudioDevice>(engine::AudioDevice::Options{.enabled = false});
    engine.AddService<engine::FontLibrary>();
    if (draw) renderer = &engine.AddService<engine::Renderer>(window);
    auto hats = HatDatabase::Load(AssetsDir());
    engine.scenes().Register(kMenuSceneIndex, "Menu", [&clips, hats](engine::Scene& scene) {
      BuildMenuScene(scene, MenuSceneSettings{clips.get(), hats, std::nullopt, std::nullopt});
    });
    engine.scenes().LoadSceneAsync(kMenuSceneIndex, engine::LoadSceneMode::Additive);
    while (!MenuManager::instance || PlayerManager::status == ConnectionStatus::Off) engine.Step(kFrame);
    if (!firstLaunch) {
      MenuManager::instance->ShowMenu(true);
      // The intro screen's fade (a fixed second) is waiting, not work: it is cut short.
      if (IntroAnimation* intro = PopupManager::instance ? PopupManager::instance->intro : nullptr)
        intro->node().Destroy();
    }
    engine.Step(kFrame);
  }

  // A press on the Classic card lands on it.
  bool Interactive() {
    engine::Node* classic = engine.scenes().FindNode("Classic Button");
    auto point = classic ? input->ScreenPointOf(engine, *classic) : std::nullopt;
    engine::Graphic* hit = point ? input->Raycast(engine, *point) : nullptr;
    return hit && (&hit->node() == classic || hit->node().IsChildOf(*classic));
  }
};

struct Folder {
  fs::path path = fs::temp_directory_path() / ("snapopen-bench-menu-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

// Engine, window, services, sounds, the menu scene, the offline start-up and the first
// drawn frame of the shown menu (software renderer).
void BM_StartupToInteractiveMenu(benchmark::State& state) {
  Folder folder;
  for (auto _ : state) {
    fs::remove(folder.path / "prefs.json");
    Menu menu(folder.path, true);
    if (!menu.Interactive()) throw std::runtime_error("the menu does not take presses");
    benchmark::DoNotOptimize(menu.renderer->lastFrame().triangleCount());
  }
}
BENCHMARK(BM_StartupToInteractiveMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

// Engine, window, services, sounds, the menu scene and the offline start-up to the first
// drawn frame after it: the intro's title on a first launch (1), the menu on a later
// one (0).
void BM_StartupToFirstFrame(benchmark::State& state) {
  Folder folder;
  for (auto _ : state) {
    fs::remove(folder.path / "prefs.json");
    Menu menu(folder.path, true, state.range(0) == 1);
    benchmark::DoNotOptimize(menu.renderer->lastFrame().triangleCount());
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame of the shown menu without its fill: update, tweens, the lock and building
// the draw list, the part a graphics card does not take over.
void BM_MenuFrame(benchmark::State& state) {
  Folder folder;
  Menu menu(folder.path, false);
  engine::DrawList list;
  for (auto _ : state) {
    menu.engine.Step(kFrame);
    engine::Renderer::BuildDrawList(menu.engine, 540, 960, list);
    benchmark::DoNotOptimize(list.triangleCount());
  }
  state.counters["triangles"] = static_cast<double>(list.triangleCount());
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The same frame drawn by SDL's software renderer into a 540 × 960 window, as on a
// machine without a graphics card.
void BM_MenuFrameSoftwareDrawn(benchmark::State& state) {
  Folder folder;
  Menu menu(folder.path, true);
  for (auto _ : state) {
    menu.engine.Step(kFrame);
    benchmark::DoNotOptimize(menu.renderer->lastFrame().triangleCount());
  }
  state.counters["triangles"] = static_cast<double>(menu.renderer->lastFrame().triangleCount());
}
BENCHMARK(BM_MenuFrameSoftwareDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

// A frame of the open hat inventory: every catalogue hat's cell (all owned, so every
// icon is drawn), the three tabs and the inventory lock turning with its strip. Update,
// tweens and building the draw list; p50 and p99 of the frames are reported.
//   build/release/bench/bench_hats
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/AssetsDir.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "hats/HatMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/InputRouter.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/HatScreensBuilder.h"

namespace {

using namespace SnapOpen;
namespace fs = std::filesystem;

// Builds the inventory in a scene with no window, opens it, then times one engine step plus one
// draw list per iteration. The scene builder hands the menu out through a captured pointer, so a
// step must load the scene before the menu is used. The library keeps the mean, while a separate
// list of samples gives the percentiles.
constexpr float kFrame = 1.f / 60.f;

struct Folder {
  fs::path path = fs::temp_directory_path() / ("snapopen-bench-hats-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

void BM_OpenInventoryFrame(benchmark::State& state) {
  // Declared first so it is destroyed last: the folder goes after the engine, whose Prefs were
  // given a file in it.
  Folder folder;
  MasterManager::ResetFlags();
  engine::Random::InitState(7);
  engine::Engine engine;
  engine.AddService<engine::Prefs>(folder.path / "prefs.json");
  engine.AddService<engine::InputRouter>().SetScreenSize({540.f, 960.f});
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::FontLibrary>();
  auto hats = HatDatabase::Load(AssetsDir());
  HatMenu* menu = nullptr;
  engine.scenes().Register(0, "Hats", [&](engine::Scene& scene) {
    auto& player = scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
    player.hats = hats.get();
    for (int i = 0; i < static_cast<int>(hats->size()); ++i) player.unlockedHats.push_back(&hats->GetHatItem(i));
    menu = &BuildHatInventory(scene, hats.get());
  });
  engine.scenes().LoadSceneAsync(0);
  engine.Step(kFrame);
  MasterManager::currentHat = &hats->GetHatItem("party_hat");
  menu->ShowMenu(true);
  engine.Advance(1.f, kFrame);
  // Without this check a menu that stayed closed would be measured as a cheap frame.
  if (!MasterManager::inInventory) throw std::runtime_error("the inventory did not open");

  engine::DrawList list;
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Shifting the strip before each step keeps it moving, so no measured frame is of a menu at
    // rest.
    menu->lockRotateScrollView->rect.anchoredPosition.x += 3.f;
    engine.Step(kFrame);
    engine::Renderer::BuildDrawList(engine, 540, 960, list);
    benchmark::DoNotOptimize(list.triangleCount());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  // Truncates q times the count and caps it at the last sample: with 200 samples, 0.99 picks index
  // 198 and 0.5 picks index 100.
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))]; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["triangles"] = static_cast<double>(list.triangleCount());
  state.counters["cells"] = static_cast<double>(hats->size());
}
BENCHMARK(BM_OpenInventoryFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

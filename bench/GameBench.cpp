// Frame cost of the game scene in play (lock, screens, background and particles) and the
// time from start to the first drawn frame.
//   build/release/bench/bench_game
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "hats/HatDatabase.h"
#include "lock/Lock.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/input/InputRouter.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/tween/TweenManager.h"
#include "scenes/GameScene.h"

namespace {

using namespace SnapOpen;

constexpr float kFrame = 1.f / 60.f;

struct Game {
  engine::Window window{engine::WindowSettings{"bench", 540, 960, true}};
  engine::Engine engine;
  engine::Renderer* renderer = nullptr;

  explicit Game(bool draw) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    MasterManager::ResetFlags();
    engine::Random::InitState(7);
    engine.AddService<engine::InputRouter>(&window);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::FontLibrary>();
    if (draw) renderer = &engine.AddService<engine::Renderer>(window);
    GameSceneSettings settings{GameMode::Classic, 30, HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS),
                               std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS))};
    engine.scenes().Register(kGameSceneIndex, "Game", [settings](engine::Scene& s) { BuildGameScene(s, settings); });
    engine.scenes().LoadSceneAsync(kGameSceneIndex);
    engine.Step(kFrame);
  }
};

// One frame of the game scene with its lock in play, without drawing: update, tweens,
// particles and building the draw list.
void BM_PlayingLockFrame(benchmark::State& state) {
  Game game(false);
  game.engine.Step(kFrame);
  GameManager::instance->TryStart();
  engine::DrawList list;
  for (auto _ : state) {
    Lock* lock = GameManager::instance->playerLock;
    if (!lock->isPlaying) GameManager::instance->TryStart();
    game.engine.Step(kFrame);
    engine::Renderer::BuildDrawList(game.engine, 540, 960, list);
    benchmark::DoNotOptimize(list.triangleCount());
  }
  state.counters["triangles"] = static_cast<double>(list.triangleCount());
}
BENCHMARK(BM_PlayingLockFrame)->Unit(benchmark::kMicrosecond);

// Engine, window, services, the game scene and its first drawn frame (software renderer).
void BM_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Game game(true);
    game.engine.Step(kFrame);
    benchmark::DoNotOptimize(game.renderer->lastFrame().triangleCount());
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

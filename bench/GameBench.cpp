// The game's frame costs: headless frames of the whole game with autoplay (nothing
// drawn but the last frame), a drawn 540 × 960 game frame through GL and through the
// software renderer (p50 and p99), a frame of a running ten-lock match (p50 and p99),
// and the time from start to the first drawn frame.
//   build/release/bench/bench_game
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL.h>
#include <unistd.h>

#include "app/GameApp.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/MultiplayerMatch.h"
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
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.f / 60.f;

engine::DrawPath PathOf(const benchmark::State& state) {
  return state.range(0) == 0 ? engine::DrawPath::Gl : engine::DrawPath::Software;
}
const char* NameOf(engine::DrawPath path) { return path == engine::DrawPath::Gl ? "gl" : "software"; }

struct Game {
  engine::Window window;
  engine::Engine engine;
  engine::Renderer* renderer = nullptr;

  Game(bool draw, engine::DrawPath path = engine::DrawPath::Auto)
      : window(engine::WindowSettings{.title = "bench", .headless = true, .drawPath = path}) {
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

  // Waits until the frame is in the target, as reading it back would.
  void Finish() {
    std::uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(window.renderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
  }
};

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.;
  std::sort(samples.begin(), samples.end());
  auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[at];
}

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

// The whole game as `snapopen --headless --offline --autoplay --mode Classic --level 3`
// runs it: the menu, the game scene, autoplay winning levels, a screenshot of the last
// frame. Frames a second is the rate past start-up (the difference of two run lengths).
void BM_HeadlessAutoplay(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / ("snapopen-bench-game-" + std::to_string(::getpid()));
  auto run = [&](long frames) {
    fs::remove_all(data);
    GameOptions options;
    options.dataDir = data.string();
    options.offline = options.headless = options.autoplay = true;
    options.mode = GameMode::Classic;
    options.level = 3;
    options.seed = 3;
    options.frames = frames;
    options.screenshot = (data / "last.png").string();
    options.logLevel = "warn";
    auto start = Clock::now();
    if (GameApp(options).Run() != 0) throw std::runtime_error("the headless run failed");
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  constexpr long kShort = 300, kLong = 3300;
  double shortRun = 0., longRun = 0.;
  for (auto _ : state) {
    shortRun = run(kShort);
    longRun = run(kLong);
  }
  fs::remove_all(data);
  state.counters["frames_per_s"] = static_cast<double>(kLong - kShort) / std::max(longRun - shortRun, 1e-9);
  state.counters["3000_frames_s"] = longRun - shortRun;
  state.counters["3300_frame_run_s"] = longRun;
}
BENCHMARK(BM_HeadlessAutoplay)->Unit(benchmark::kSecond)->Iterations(1);

// A drawn 540 × 960 frame of the game scene with its lock in play: update, draw list,
// drawing and waiting for the picture. Arg 0: GL; 1: software.
void BM_DrawnGameFrame(benchmark::State& state) {
  engine::DrawPath path = PathOf(state);
  Game game(true, path);
  if (game.window.drawPath() != path) throw std::runtime_error(std::string("no ") + NameOf(path) + " renderer");
  state.SetLabel(NameOf(path) + std::string(": ") + game.window.rendererName());
  game.engine.Step(kFrame);
  GameManager::instance->TryStart();
  std::vector<double> ms;
  for (auto _ : state) {
    auto start = Clock::now();
    Lock* lock = GameManager::instance->playerLock;
    if (!lock->isPlaying) GameManager::instance->TryStart();
    game.engine.Step(kFrame);
    game.Finish();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["p50_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["triangles"] = static_cast<double>(game.renderer->lastFrame().triangleCount());
}
BENCHMARK(BM_DrawnGameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One frame of a running ten-lock match, without drawing: the player's lock and nine
// computer opponents in play (kept in: they never miss here), the match background and
// its particles; update, tweens, particles and the draw list, p50 and p99.
void BM_MatchFrame(benchmark::State& state) {
  Game game(false);
  game.engine.Step(kFrame);
  MasterManager::isMultiplayer = true;
  GameManager& manager = *GameManager::instance;
  MultiplayerMatch& match = *manager.multiplayerMatch;
  double now = 0.0;
  match.clock = [&now] { return now; };
  manager.InitializeGame(GameMode::Endless, true, false);
  for (auto& [key, lock] : match.currentPlayers)
    static_cast<MultiplayerLock*>(lock)->outAt = std::numeric_limits<double>::infinity();
  game.engine.Advance(3.f);  // the opponents fly in
  now = 10.5;
  game.engine.Step(kFrame);
  game.engine.Step(kFrame);
  if (!manager.playerLock->isPlaying) throw std::runtime_error("the match did not start");
  engine::DrawList list;
  std::vector<double> ms;
  for (auto _ : state) {
    auto start = Clock::now();
    Lock& lock = *manager.playerLock;
    if (lock.isPlaying && LockUtils::IsCorrectTap(lock.dialAngle, lock.goalAngle)) lock.CheckGoal();
    game.engine.Step(kFrame);
    engine::Renderer::BuildDrawList(game.engine, 540, 960, list);
    benchmark::DoNotOptimize(list.triangleCount());
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  int playing = manager.playerLock->isPlaying ? 1 : 0;
  for (auto& [key, lock] : match.currentPlayers) playing += lock->isPlaying ? 1 : 0;
  state.counters["p50_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["locks_in_play"] = playing;
  state.counters["triangles"] = static_cast<double>(list.triangleCount());
  MasterManager::ResetFlags();
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Engine, window, services, the game scene and its first drawn frame. Arg 0: GL; 1: software.
void BM_StartupToFirstFrame(benchmark::State& state) {
  engine::DrawPath path = PathOf(state);
  state.SetLabel(NameOf(path));
  for (auto _ : state) {
    Game game(true, path);
    game.engine.Step(kFrame);
    game.Finish();
    benchmark::DoNotOptimize(game.renderer->lastFrame().triangleCount());
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// Latency of the profile's whole start-up chain over loopback: from Initialize to
// Connected (login, title data, profile, user data, inventory), against the real
// backend in-process over SQLite, each run a fresh start of the game with its own
// connection. Reports p50 and p99 besides the mean.
//   build/release/bench/bench_player
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/AssetsDir.h"
#include "BenchBackend.h"
#include "hats/HatDatabase.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "player/PlayerManager.h"

namespace {

using namespace SnapOpen;
namespace fs = std::filesystem;

using Backend = bench::BenchBackend;

// One start of the game on `dataDir`; returns the seconds from Initialize to Connected.
double StartOnce(const Backend& backend, const fs::path& dataDir, const std::shared_ptr<HatDatabase>& hats) {
  fs::create_directories(dataDir);
  engine::Engine engine;
  engine.AddService<engine::Prefs>(dataDir / "prefs.json");
  engine::BackendSettings settings;
  settings.url = backend.url();
  engine.AddService<engine::BackendClient>(settings);
  PlayerManager* player = nullptr;
  engine.scenes().Register(0, "Menu", [&](engine::Scene& scene) {
    player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
    player->hats = hats.get();
  });
  engine.scenes().LoadSceneAsync(0);
  engine.Step(1.f / 60.f);

  const auto started = std::chrono::steady_clock::now();
  player->Initialize();
  while (PlayerManager::status == ConnectionStatus::Off) engine.Step(1.f / 60.f);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (PlayerManager::status != ConnectionStatus::Connected) throw std::runtime_error("the start-up did not connect");
  return seconds;
}

void Report(benchmark::State& state, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  auto at = [&](double q) {
    return seconds[static_cast<std::size_t>(q * static_cast<double>(seconds.size() - 1))] * 1e3;
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = seconds.back() * 1e3;
}

// range(0): 0 a returning account (the everyday start), 1 a new account each time.
void BM_StartupChain(benchmark::State& state) {
  const bool newAccount = state.range(0) == 1;
  Backend backend;
  const auto hats = HatDatabase::Load(AssetsDir());
  const fs::path returning = backend.folder / "returning";
  StartOnce(backend, returning, hats);  // makes the account
  std::vector<double> seconds;
  int run = 0;
  for (auto _ : state) {
    const fs::path dataDir = newAccount ? backend.folder / ("device-" + std::to_string(run++)) : returning;
    const double taken = StartOnce(backend, dataDir, hats);
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  Report(state, std::move(seconds));
}
BENCHMARK(BM_StartupChain)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

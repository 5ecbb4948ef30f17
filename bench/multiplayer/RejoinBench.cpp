// The time a rejoin takes as a player meets it: the game's room client reaches the
// in-process server over a relay on loopback; each run the relay closes the socket and
// refuses connections for 2 s, and the clock runs until the client is back in its room
// with its place (the match would resume there). The game runs at 60 frames a second.
// Reports, in ms, p50 / p99 / max from the socket's death and from the outage's end.
//   build/release/bench/bench_rejoin
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "BenchBackend.h"
#include "multiplayer/CutProxy.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/rooms/RoomClient.h"

namespace {

using namespace SnapOpen;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kOutage = std::chrono::seconds(2);

struct Stack {
  bench::BenchBackend server;
  std::unique_ptr<testing::CutProxy> proxy;
  engine::Engine engine;
  MultiplayerManager* manager = nullptr;

  Stack() {
    proxy = std::make_unique<testing::CutProxy>(server.port);
    engine.AddService<engine::Prefs>(server.folder / "prefs.json");
    engine::BackendSettings backend;
    backend.url = server.url();
    auto& client = engine.AddService<engine::BackendClient>(backend);
    auto& rooms = engine.AddService<engine::RoomClient>(
        engine::RoomClientSettings::ForBackend("http://127.0.0.1:" + std::to_string(proxy->port())));
    rooms.ticket = [&client] { return client.sessionTicket(); };
    engine.scenes().Register(0, "Menu", [this](engine::Scene& scene) {
      manager = &scene.CreateNode("Multiplayer Manager").AddComponent<MultiplayerManager>();
    });
    engine.scenes().LoadSceneAsync(0);
    bool loggedIn = false;
    client.LoginWithDevice("bench-rejoin", true, [&](const engine::LoginResult&) { loggedIn = true; }, {});
    Until([&] { return loggedIn; });
    manager->ConnectToMaster();
    Until([&] { return rooms.state() == engine::RoomClient::State::Connected; });
    manager->JoinRoom();
    Until([&] { return rooms.inRoom(); });
  }
  ~Stack() { proxy.reset(); }
  engine::RoomClient& Rooms() { return engine.Service<engine::RoomClient>(); }
  // Frames at 60 a second, in real time.
  void Frame() {
    engine.Step(1.f / 60.f);
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  void Until(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (Clock::now() > deadline) throw std::runtime_error("the room service did not answer in time");
      Frame();
    }
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_RejoinAfterOutage(benchmark::State& state) {
  Stack stack;
  std::vector<double> fromDeath, fromReturn;
  for (auto _ : state) {
    stack.proxy->SetDown(true);
    stack.proxy->CloseAll();
    const auto death = Clock::now();
    stack.Until([&] { return !stack.Rooms().inRoom(); });
    while (Clock::now() - death < kOutage) stack.Frame();
    stack.proxy->SetDown(false);
    const auto back = Clock::now();
    stack.Until([&] { return stack.Rooms().inRoom() && stack.Rooms().rejoined(); });
    const auto resumed = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(resumed - death).count());
    fromDeath.push_back(Ms(resumed - death));
    fromReturn.push_back(Ms(resumed - back));
  }
  for (auto* list : {&fromDeath, &fromReturn}) std::sort(list->begin(), list->end());
  auto at = [](const std::vector<double>& v, double q) {
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  };
  state.counters["death_p50_ms"] = at(fromDeath, 0.5);
  state.counters["death_p99_ms"] = at(fromDeath, 0.99);
  state.counters["back_p50_ms"] = at(fromReturn, 0.5);
  state.counters["back_p99_ms"] = at(fromReturn, 0.99);
  state.counters["back_max_ms"] = fromReturn.back();
}
BENCHMARK(BM_RejoinAfterOutage)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

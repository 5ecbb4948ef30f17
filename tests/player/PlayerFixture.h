// The real backend in-process (127.0.0.1, a free port, SQLite in a temporary folder)
// and the game's side of it: an engine on the manual clock with the prefs store, the
// backend client and a menu scene holding the PlayerManager. Launch() is one start of
// the game on the same data folder; the log's warnings and errors are kept for checks.
#pragma once

#include <limits>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <thread>

#include "app/AssetsDir.h"
#include "api/EconomyService.h"
#include "app/ServerApp.h"
#include "hats/HatDatabase.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/TempDir.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "player/BackendMethods.h"
#include "player/PlayerManager.h"

namespace SnapOpen::testing {

class PlayerFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  engine::testing::TempDir dir;
  std::filesystem::path dataDir = dir / "game";
  std::optional<server::ServerApp> server;
  std::uint16_t port = 0;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> logSink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(200);
  std::shared_ptr<spdlog::logger> previousLogger = spdlog::default_logger();
  std::unique_ptr<engine::Engine> engine;
  std::shared_ptr<HatDatabase> hats;
  PlayerManager* player = nullptr;
  // What every StartServer runs with; rate limits off.
  server::ApiSettings serverSettings = [] {
    server::ApiSettings settings;
    settings.ratePerTicket = settings.ratePerAddress = 0;
    // Tests of the budgets turn them on; the rest report as fast as a test runs.
    settings.starsPerHour = settings.gemsPerHour = settings.playSpeed = 0;
    settings.owedPointsUntil = std::numeric_limits<std::int64_t>::max();
    return settings;
  }();
  engine::Text* starText = nullptr;
  engine::Text* gemText = nullptr;

  void SetUp() override {
    // The in-process server logs through the default logger too; below warnings it is quiet.
    auto logger = std::make_shared<spdlog::logger>("player-tests", logSink);
    logger->set_level(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    StartServer();
  }

  void TearDown() override {
    engine.reset();
    if (server) server->Stop();
    BackendMethods::backendPlayerId.reset();
    spdlog::set_default_logger(previousLogger);
  }

  // For fixtures that need more of the game around the profile.
  virtual void AddServices() {}
  virtual void BuildScene(engine::Scene&) {}

  // `at` 0 picks a free port; a restart passes the old one.
  void StartServer(std::uint16_t at = 0) {
    server::ServerConfig config;
    config.listen = "127.0.0.1:" + std::to_string(at);
    config.db = "sqlite:" + (dir / "store.db").string();
    config.api = serverSettings;
    config.shutdownGraceSeconds = 1;
    server.emplace();
    port = server->Start(config);
  }
  void StopServer() { server.reset(); }

  // One start of the game: a fresh engine and profile on the same data folder (and so
  // the same device). Initialize is not called yet.
  void Launch(bool online = true) {
    engine.reset();
    std::filesystem::create_directories(dataDir);
    engine = std::make_unique<engine::Engine>();
    engine->AddService<engine::Prefs>(dataDir / "prefs.json");
    engine->AddService<engine::TweenManager>();
    if (online) {
      engine::BackendSettings settings;
      settings.url = "http://127.0.0.1:" + std::to_string(port);
      settings.timeout = std::chrono::seconds(5);
      engine->AddService<engine::BackendClient>(settings);
    }
    AddServices();
    hats = HatDatabase::Load(AssetsDir());
    engine->scenes().Register(0, "Menu", [this](engine::Scene& scene) {
      engine::Node& header = scene.CreateNode("Header");
      starText = &header.CreateChild("Stars").AddComponent<engine::Text>();
      gemText = &header.CreateChild("Gems").AddComponent<engine::Text>();
      player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
      player->hats = hats.get();
      player->starText = starText;
      player->gemText = gemText;
      BuildScene(scene);
    });
    engine->scenes().LoadSceneAsync(0);
    Step();
  }

  // Launch, Initialize and wait for the outcome.
  ConnectionStatus Start(bool online = true) {
    Launch(online);
    player->Initialize();
    EXPECT_TRUE(StepUntil([] { return PlayerManager::status != ConnectionStatus::Off; })) << "the load never ended";
    return PlayerManager::status;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(kFrame);
  }
  // Frames until `done`, giving the network real time; false after 10 s.
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // Waits, without running a frame, until an answer is queued for the main thread: the
  // answer is then known to be the first one, not yet handled.
  bool WaitForQueuedAnswer() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine->mainThread().pending() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // Lets every request sent so far be answered: one more request goes out on the same
  // connection after them, and its answer is waited for.
  engine::Inventory Inventory() {
    std::optional<engine::Inventory> inventory;
    BackendMethods::GetPlayerInventory([&](const engine::Inventory& i) { inventory = i; });
    EXPECT_TRUE(StepUntil([&] { return inventory.has_value(); }));
    return inventory.value_or(engine::Inventory{});
  }
  engine::UserData UserData() {
    std::optional<engine::UserData> data;
    BackendMethods::GetPlayerData([&](const engine::UserData& d) { data = d; });
    EXPECT_TRUE(StepUntil([&] { return data.has_value(); }));
    return data.value_or(engine::UserData{});
  }
  // Runs a server function for the logged-in player and waits for it.
  void Function(const std::string& name, const nlohmann::json& args) {
    bool done = false;
    BackendMethods::ExecuteCloudScript(
        name, args, [&](const engine::FunctionResult&) { done = true; },
        [&](const engine::BackendError&) { done = true; });
    EXPECT_TRUE(StepUntil([&] { return done; }));
  }

  // Grants hats to the logged-in player as an operator would; players cannot.
  void GrantHats(const std::vector<std::string>& ids) {
    server::Metrics metrics;
    server::Allowance allowance(serverSettings, server::SystemMilliseconds, metrics);
    server::EconomyService economy(serverSettings, server::SystemMilliseconds, allowance);
    server->GetStore().Write(
        [&](server::StoreTransaction& tx) { return economy.GrantHats(tx, *BackendMethods::backendPlayerId, ids); });
  }

  engine::Prefs& Prefs() { return engine->Service<engine::Prefs>(); }
  std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const auto& message : logSink->last_raw())
      if (message.level == spdlog::level::err) errors.emplace_back(message.payload.data(), message.payload.size());
    return errors;
  }
  // A line of the log at any kept level holds `part`.
  bool Logged(std::string_view part) {
    for (const auto& message : logSink->last_raw())
      if (std::string_view(message.payload.data(), message.payload.size()).find(part) != std::string_view::npos)
        return true;
    return false;
  }
  std::vector<std::string> HatIds() const {
    std::vector<std::string> ids;
    for (const HatItem* hat : player->unlockedHats) ids.push_back(hat->id);
    return ids;
  }
};

}  // namespace SnapOpen::testing

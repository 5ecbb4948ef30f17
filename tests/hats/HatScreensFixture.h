// The hat screens as the menu and game scenes build them, on the manual clock with a
// 1080 × 1920 screen, local prefs and a profile that is never loaded (its owned hats
// are set by the test). The catalogue is small: 12 Basic hats (the classic one among
// them), 2 Rare and no Gold.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/AssetsDir.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/Lock.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/TempDir.h"
#include "platform/input/InputRouter.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/LockBuilder.h"

namespace SnapOpen::testing {

inline std::shared_ptr<HatDatabase> SmallCatalogue() {
  std::ifstream file(AssetsDir() / "hats.json");
  auto all = nlohmann::json::parse(file)["hats"];
  nlohmann::json hats = nlohmann::json::array();
  for (std::size_t i = 0; i < 14; ++i) {
    auto hat = all[i];
    hat["rarity"] = i < 12 ? "Basic" : "Rare";
    hats.push_back(hat);
  }
  return std::make_shared<HatDatabase>(HatDatabase::FromJson(nlohmann::json{{"hats", hats}}.dump(), "small"));
}

class HatScreensFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  engine::testing::TempDir dir;
  engine::Engine engine;
  engine::InputRouter* input = nullptr;
  std::shared_ptr<HatDatabase> hats = SmallCatalogue();
  PlayerManager* player = nullptr;
  LockAnimator* gameLock = nullptr;  // a lock outside the hat screens

  HatScreensFixture() {
    MasterManager::ResetFlags();
    engine.AddService<engine::Prefs>(dir / "prefs.json");
    engine.AddService<engine::TweenManager>();
    input = &engine.AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
  }
  ~HatScreensFixture() override { MasterManager::ResetFlags(); }

  // Builds the scene (the profile and a lock first, then `build`) and runs a frame.
  void Load(const std::function<void(engine::Scene&)>& build) {
    engine.scenes().Register(0, "Hats", [this, build](engine::Scene& scene) {
      player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
      player->hats = hats.get();
      gameLock = BuildLock(scene.CreateNode("World"), LockBuildOptions{.name = "Game Lock", .pressable = false}).animator;
      build(scene);
    });
    engine.scenes().LoadSceneAsync(0);
    Step();
  }

  void Own(std::initializer_list<const char*> ids) {
    for (const char* id : ids) player->unlockedHats.push_back(&hats->GetHatItem(id));
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  void Run(float seconds) { engine.Advance(seconds, kFrame); }

  // Presses and lifts on a node as a player would: where it is drawn now.
  bool Click(const engine::Node& node) {
    auto point = input->ScreenPointOf(engine, node);
    if (!point) return false;
    input->InjectPointerDown(*point);
    Step();
    input->InjectPointerUp(*point);
    Step();
    return true;
  }
};

}  // namespace SnapOpen::testing

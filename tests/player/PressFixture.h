// The profile against the real backend (PlayerFixture) with pointer input on a
// 1080 × 1920 screen, for screens pressed as a player presses them. The game's flags
// are cleared around each test.
#pragma once

#include <string>

#include "app/MasterManager.h"
#include "platform/input/Click.h"
#include "platform/input/InputRouter.h"
#include "player/PlayerFixture.h"

namespace SnapOpen::testing {

class PressFixture : public PlayerFixture {
 protected:
  engine::InputRouter* input = nullptr;

  void SetUp() override {
    MasterManager::ResetFlags();
    PlayerFixture::SetUp();
  }
  void TearDown() override {
    PlayerFixture::TearDown();
    MasterManager::ResetFlags();
  }
  void AddServices() override {
    input = &engine->AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
  }

  // A press and release on the drawn centre of a node, or of the active node of that name.
  bool ClickNode(const engine::Node& node) { return TapNode(*engine, *input, node, [this] { Step(); }); }
  bool Click(const std::string& name) {
    engine::Node* node = engine->scenes().FindNode(name);
    return node && ClickNode(*node);
  }
  void Run(float seconds) { engine->Advance(seconds, kFrame); }
};

}  // namespace SnapOpen::testing

// A menu-like scene for the widgets on the manual clock: tweens, pointer input on a
// 1080 × 1920 screen and a sound manager whose "uiClick" plays can be counted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRouter.h"
#include "platform/tween/TweenManager.h"
#include "services/SoundManager.h"

namespace SnapOpen::testing {

class WidgetFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  engine::Engine engine;
  engine::InputRouter* input = nullptr;

  WidgetFixture() {
    engine::Random::InitState(7);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::AudioDevice>(engine::AudioDevice::Options{.enabled = false});
    input = &engine.AddService<engine::InputRouter>();
    input->SetScreenSize({1080.f, 1920.f});
  }

  // Builds the scene with `build` (components wake once it is all wired) and runs a frame.
  void Load(std::function<void(engine::Scene&)> build) {
    engine.scenes().Register(0, "Menu", [this, build = std::move(build)](engine::Scene& scene) {
      auto& sound = scene.CreateNode("Sound Manager").AddComponent<SoundManager>();
      sound.audioClips = {{"uiClick", engine::AudioClip::Make("uiClick", std::vector<float>(400, .1f), 1000)}};
      build(scene);
    });
    engine.scenes().LoadSceneAsync(0);
    Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  void Run(float seconds) { engine.Advance(seconds, kFrame); }

  // A press or a release at a point of the canvas (y up, origin at the centre), handled
  // in the next frame.
  void Down(glm::vec2 canvasPoint) { input->InjectCanvasPointerDown(Reference(canvasPoint)); }
  void Up(glm::vec2 canvasPoint) { input->InjectCanvasPointerUp(Reference(canvasPoint)); }
  void Tap(glm::vec2 canvasPoint) {
    Down(canvasPoint);
    Step();
    Up(canvasPoint);
    Step();
  }

  // The pitches of the clicks playing now, in the order they started.
  std::vector<float> ClickPitches() const {
    std::vector<float> pitches;
    for (auto* source : SoundManager::instance->sourcesInUse()) pitches.push_back(source->pitch);
    return pitches;
  }

 private:
  static glm::vec2 Reference(glm::vec2 p) { return {540.f + p.x, 960.f - p.y}; }
};

}  // namespace SnapOpen::testing

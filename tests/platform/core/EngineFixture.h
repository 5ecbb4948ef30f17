// A running engine with one scene, and a component that writes its lifecycle to a log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace SnapOpen::engine::testing {

using Log = std::vector<std::string>;

class Probe : public Component {
 public:
  Probe(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

  std::function<void()> onStart, onEnable, onDisable, onDestroy;
  std::function<void(float)> onUpdate;
  int updates = 0;

  void Awake() override { Write("Awake"); }
  void Start() override {
    Write("Start");
    if (onStart) onStart();
  }
  void Update(float dt) override {
    ++updates;
    if (updates == 1) Write("Update");  // only the first, to keep logs short
    if (onUpdate) onUpdate(dt);
  }
  void OnEnable() override {
    Write("OnEnable");
    if (onEnable) onEnable();
  }
  void OnDisable() override {
    Write("OnDisable");
    if (onDisable) onDisable();
  }
  void OnDestroy() override {
    Write("OnDestroy");
    if (onDestroy) onDestroy();
  }
  void OnApplicationFocus(bool hasFocus) override { Write(hasFocus ? "Focus" : "Unfocus"); }

  void Write(const std::string& what) { log_.push_back(name_ + "." + what); }

 private:
  std::string name_;
  Log& log_;
};

class EngineTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  Log log;  // before the engine: components write to it while the engine tears down
  Engine engine;
  Scene& scene = engine.scenes().CreateScene("test");

  Probe& AddProbe(Node& node, const std::string& name) { return node.AddComponent<Probe>(name, log); }
  Probe& AddProbe(const std::string& name) { return AddProbe(scene.CreateNode(name), name); }
  // The log since the last call.
  Log Take() { return std::exchange(log, {}); }
};

}  // namespace SnapOpen::engine::testing

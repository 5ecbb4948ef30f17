// A game scene reduced to what the lock's rules need: a GameManager and its lock with
// dial, goal and marker pivots, on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"

namespace SnapOpen::testing {

class LockFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  engine::Engine engine;
  Lock* lock = nullptr;
  GameManager* game = nullptr;
  LockAnimator* animator = nullptr;
  std::vector<std::pair<bool, int>> rounds;  // onEndRound (won, value)
  std::vector<int> nextLevels;

  void SetUp() override {
    MasterManager::ResetFlags();
    LockUtils::stats = LockStats{};
    engine::Random::InitState(2024);
    engine.AddService<engine::TweenManager>();
    engine.scenes().Register(1, "game", [this](engine::Scene& scene) { Build(scene); });
    engine.scenes().LoadSceneAsync(1);
    engine.Step(kFrame);
    lock->onEndRound.AddListener([this](bool won, int v) { rounds.emplace_back(won, v); });
    lock->onNextLevel.AddListener([this](int level) { nextLevels.push_back(level); });
  }

  void TearDown() override {
    MasterManager::ResetFlags();
    GameManager::startCounterClockwise = false;
  }

  // Sets the game up at a mode and level, as the controller does for a new game.
  void Play(GameMode mode, int level) {
    game->currentLevel = level;
    game->InitializeGame(mode, false, true);
    Step(10);  // the first goal's marker settles before a player could touch
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }

  // Runs frames until the recorded angles are inside the tap window (or `limit` frames).
  bool WaitForWindow(int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (lock->isPlaying && LockUtils::IsCorrectTap(lock->dialAngle, lock->goalAngle)) return true;
      Step();
    }
    return false;
  }

  std::string Face() const { return animator->numText->text; }

  void TapInWindow() {
    ASSERT_TRUE(WaitForWindow()) << "the goal never came into the window";
    lock->CheckGoal();
  }

 private:
  void Build(engine::Scene& scene) {
    engine::Node& lockNode = scene.CreateNode("Local Lock");
    engine::Node& body = lockNode.CreateChild("Lock Object");
    engine::Node& dial = body.CreateChild("Dial");
    engine::Node& goal = body.CreateChild("Goal");
    engine::Node& marker = body.CreateChild("Goal Marker");
    engine::Node& face = marker.CreateChild("Goal Face");
    animator = &lockNode.AddComponent<LockAnimator>();
    animator->lockParent = &body;
    animator->goalFace = &face;
    animator->numText = &body.CreateChild("Number").AddComponent<engine::Text>();
    lock = &lockNode.AddComponent<Lock>();
    lock->dialRotator = &dial;
    lock->goalRotator = &goal;
    lock->goalVisual = &marker;
    lock->animator = animator;
    engine::Node& controller = scene.CreateNode("Game Manager");
    game = &controller.AddComponent<GameManager>();
    game->playerLock = lock;
  }
};

}  // namespace SnapOpen::testing

#include "lock/GameManager.h"

#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void GameManager::Awake() {
  instance = this;
  if (!playerLock) return;
  playerLock->onGoalGet.AddListener(this, &GameManager::TapGoal);
  playerLock->onEndRound.AddListener(this, &GameManager::EndRound);
  engine::Node& lockNode = playerLock->node();
  Tweens::Scale(lockNode, 1.1f, 0.1f).SetDelay(0.5f).SetEase(Ease::OutQuad);
  Tweens::Scale(lockNode, 1.f, 0.1f).SetDelay(0.6f).SetEase(Ease::OutQuad);
}

void GameManager::Start() {
  if (!MasterManager::instance) InitializeGame(gameMode, isMultiplayer, false);
}

void GameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameManager::InitializeGame(GameMode mode, bool multiplayer, bool /*ignoreProgress*/) {
  MasterManager::gameMode = mode;
  gameMode = mode;
  isMultiplayer = multiplayer;
  if (lockCam) lockCam->orthographicSize = multiplayer ? 0.44f : 0.38f;
  LockUtils::GenerateGoals(mode == GameMode::Endless ? 999 : currentLevel, false, 0);
  if (playerLock) {
    HatItem* hat = nullptr;
    if (hats) hat = MasterManager::instance && MasterManager::currentHat ? MasterManager::currentHat : &hats->GetHatItem("classic_hat");
    playerLock->Initialize(mode, currentLevel, hat);
  }
  spdlog::info("{} mode, level {}", GameModeName(mode), currentLevel);
}

void GameManager::InitializeGame() { InitializeGame(gameMode, isMultiplayer, true); }

void GameManager::StartPlayer() {
  if (playerLock) playerLock->StartGame();
}

void GameManager::TryStart() {
  if (!playerLock) return;
  if (awaitingRetry_ && !playerLock->canContinue) {
    TryRestart();
    return;
  }
  awaitingRetry_ = false;
  playerLock->StartGame();
}

void GameManager::TryRestart() {
  if (MasterManager::inInventory || MasterManager::isBuyingNewHat || MasterManager::isTransitioningToNewLevel ||
      isMultiplayer)
    return;
  showingContinue = false;
  awaitingRetry_ = false;
  if (playerLock) playerLock->ResetLock(0);
}

void GameManager::TapGoal(bool isStar) {
  if (isStar) tempStarAdd += 1;
}

void GameManager::EndRound(bool winRound, int tapNum) {
  if (isMultiplayer) return;
  if (winRound) {
    spdlog::info("{} level {} won, score {}", GameModeName(gameMode), currentLevel, tapNum);
    currentLevel += 1;
  } else {
    spdlog::info("{} level {} lost, score {}", GameModeName(gameMode), currentLevel, tapNum);
    awaitingRetry_ = true;
  }
  tempStarAdd = 0;
  LockUtils::GenerateGoals(gameMode == GameMode::Endless ? 999 : currentLevel + 5, false, 0);
}

}  // namespace SnapOpen

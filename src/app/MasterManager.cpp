#include "app/MasterManager.h"

#include <spdlog/spdlog.h>

#include "lock/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerPrefsMethods.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void MasterManager::ResetFlags() {
  inGame = false;
  isMultiplayer = false;
  changingScenes = false;
  inInventory = false;
  isBuyingNewHat = false;
  isTransitioningToNewLevel = false;
  isInRewardPanel = false;
  currentMultiplayersActive = 0;
  gameMode = GameMode::Classic;
  currentHat = nullptr;
}

void MasterManager::Awake() {
  instance = this;
  isBuyingNewHat = false;
  isTransitioningToNewLevel = false;
  isInRewardPanel = false;
}

void MasterManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MasterManager::StartGame(int mode, bool multiplayer) {
  if (changingScenes) return;
  // Set here, not in the routine's first step, so a second call this frame is ignored too.
  changingScenes = true;
  StartRoutine(StartGameRoutine(static_cast<GameMode>(mode), multiplayer));
}

engine::Routine MasterManager::StartGameRoutine(GameMode mode, bool multiplayer) {
  spdlog::debug("I AM STARTING A GAME");
  isMultiplayer = multiplayer;
  co_await engine::WaitForSeconds(1.f);
  auto& scenes = engine::Engine::current().scenes();
  co_await engine::WaitFor(scenes.LoadSceneAsync(kGameSceneIndex, engine::LoadSceneMode::Additive));
  if (engine::Scene* game = scenes.GetSceneByBuildIndex(kGameSceneIndex)) scenes.SetActiveScene(*game);
  inGame = true;
  isMultiplayer = multiplayer;
  if (GameManager::instance) GameManager::instance->InitializeGame(mode, multiplayer, false);
  changingScenes = false;
  PlayerPrefsMethods::PrefSet("lastPlayed", multiplayer ? -1 : static_cast<int>(mode));
}

void MasterManager::BackToMenu(bool playAgain) {
  if (inInventory || isBuyingNewHat) return;
  if (engine::Node* lock = engine::Engine::current().scenes().FindNode("Local Lock")) {
    Tweens::Scale(*lock, 1.1f, 0.03f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lock, 0.f, 0.02f).SetDelay(0.03f).SetEase(Ease::OutQuad);
  }
  StartRoutine(BackToMenuRoutine(playAgain));
}

engine::Routine MasterManager::BackToMenuRoutine(bool /*playAgain*/) {
  co_await engine::WaitForSeconds(1.f);
  auto& scenes = engine::Engine::current().scenes();
  co_await engine::WaitFor(scenes.UnloadSceneAsync(kGameSceneIndex));
  if (engine::Scene* menu = scenes.GetSceneByBuildIndex(kMenuSceneIndex)) scenes.SetActiveScene(*menu);
  spdlog::debug("I AM GOING BACK!");
  inGame = false;
}

}  // namespace SnapOpen

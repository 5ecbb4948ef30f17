#include "app/MasterManager.h"

namespace SnapOpen {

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

}  // namespace SnapOpen

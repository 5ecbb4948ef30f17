#include "app/Autoplay.h"

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"

namespace SnapOpen {

void Autoplay::Update(float deltaTime) {
  if (pressed_) {
    pressed_ = false;  // the previous press has been dispatched this frame
    return;
  }
  GameManager* game = GameManager::instance;
  Lock* lock = game ? game->playerLock : nullptr;
  if (!lock || !press) return;
  // A match is not held by panels (every client races on the room's clock), so neither
  // is its autoplayer: waiting behind one there would only lose the race.
  if (!game->isMultiplayer && engine::Engine::current().modalPanels().any()) {
    readyFor_ += deltaTime;
    if (readyFor_ >= startDelay && dismiss && dismiss()) {
      readyFor_ = 0.f;
      pressed_ = true;
    }
    return;
  }
  if (lock->isPlaying) {
    readyFor_ = 0.f;
    if (LockUtils::IsCorrectTap(lock->dialAngle, lock->goalAngle)) {
      press();
      pressed_ = true;
    }
    return;
  }
  if (game->showingContinue) {
    // The choices after a loss: take "retry" once they have had time to appear.
    readyFor_ += deltaTime;
    if (readyFor_ >= startDelay + 1.5f && retry) {
      readyFor_ = 0.f;
      retry();
      pressed_ = true;
    }
    return;
  }
  const bool busy = MasterManager::isTransitioningToNewLevel || MasterManager::isBuyingNewHat ||
                    MasterManager::inInventory || lock->justWon;
  readyFor_ = busy ? 0.f : readyFor_ + deltaTime;
  if (readyFor_ >= startDelay) {
    readyFor_ = 0.f;
    press();
    pressed_ = true;
  }
}

}  // namespace SnapOpen

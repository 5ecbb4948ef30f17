#include "lock/LockPalette.h"

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"

namespace SnapOpen {

void LockPalette::SetColor() const {
  GameManager* game = GameManager::instance;
  if (game && game->playerLock && game->playerLock->animator) game->playerLock->animator->ChangeLockPalette(*this);
}

}  // namespace SnapOpen

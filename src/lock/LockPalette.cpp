/*
 * Supplies the default tints and passes a palette on to the player's lock through its animator.
 */
#include "lock/LockPalette.h"

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"

namespace SnapOpen {

void LockPalette::SetColor() const {
  GameManager* game = GameManager::instance;
  // Without a game, a player lock or an animator, the call does nothing.
  if (game && game->playerLock && game->playerLock->animator) game->playerLock->animator->ChangeLockPalette(*this);
}

LockPalette LockPalette::Default() {
  using engine::Color;
  return LockPalette{{Color::FromHex("#FFC93C"), Color::FromHex("#2E2A5A"), Color::FromHex("#F4F1FF"),
                      Color::FromHex("#FF5C8A"), Color::FromHex("#C9D1E8")}};
}

}  // namespace SnapOpen

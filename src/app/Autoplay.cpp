#include "app/Autoplay.h"

#include <cmath>

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"

namespace SnapOpen {

namespace {

// Seconds from `now` until the needle is over the goal's centre: 0 when it has just
// passed the centre but is still inside the window.
double UntilCentre(const Lock& lock, double now) {
  const float dial = lock.dialTurn().AngleAt(now);
  const float goal = lock.goalTurn().AngleAt(now);
  // How fast the goal comes towards the needle, and how far it is ahead of it.
  const float closing = lock.dialTurn().rate - (lock.goalTurn().running ? lock.goalTurn().rate : 0.f);
  if (closing == 0.f) return -1.0;
  float ahead = LockUtils::DeltaAngle(dial, goal) * (closing > 0.f ? 1.f : -1.f);
  if (ahead < 0.f) {
    if (LockUtils::IsCorrectTap(dial, goal)) return 0.0;
    ahead += 360.f;
  }
  return ahead / std::fabs(closing);
}

}  // namespace

void Autoplay::Press(double time) {
  press(time);
  pressed_ = true;
  pressAt_ = time;
}

void Autoplay::Update(float deltaTime) {
  const double now = engine::Engine::current().time().time;
  if (pressed_) {
    // Dispatched in the first frame that reached its moment.
    if (now >= pressAt_) pressed_ = false;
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
      pressAt_ = now;
    }
    return;
  }
  if (lock->isPlaying) {
    readyFor_ = 0.f;
    // Taps at the centre when it falls before the next frame (taken to be as far off as
    // this one was); otherwise it looks again then.
    const double until = UntilCentre(*lock, now);
    if (until >= 0.0 && until <= deltaTime) Press(now + until);
    return;
  }
  // A match starts its locks on the room's clock; a press meant to start one would land
  // as a tap in the race's first frame and lose it.
  if (game->isMultiplayer) {
    readyFor_ = 0.f;
    return;
  }
  if (game->showingContinue) {
    // The choices after a loss: take "retry" once they have had time to appear.
    readyFor_ += deltaTime;
    if (readyFor_ >= startDelay + 1.5f && retry) {
      readyFor_ = 0.f;
      retry();
      pressed_ = true;
      pressAt_ = now;
    }
    return;
  }
  const bool busy = MasterManager::isTransitioningToNewLevel || MasterManager::isBuyingNewHat ||
                    MasterManager::inInventory || lock->justWon;
  readyFor_ = busy ? 0.f : readyFor_ + deltaTime;
  if (readyFor_ >= startDelay) {
    readyFor_ = 0.f;
    Press(now);
  }
}

}  // namespace SnapOpen

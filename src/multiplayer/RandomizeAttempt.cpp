/*
 * Sets up every listed lock as a computer opponent, then starts them in a second loop, so none
 * runs before all are ready.
 */
#include "multiplayer/RandomizeAttempt.h"

#include "hats/HatDatabase.h"
#include "multiplayer/MultiplayerLock.h"
#include "platform/core/Random.h"

namespace SnapOpen {

void RandomizeAttempt::Start() {
  if (!hats) return;
  // Seeded before the first draw, so each run deals the same hats.
  engine::Random::InitState(kSeed);
  for (MultiplayerLock* lock : locks) {
    lock->Initialize(GameMode::Endless, 0, &hats->GetHatItem(engine::Random::Range(0, 20)));
    lock->InitializeMultiplayer(PlayerType::AI, "ROBOT");
  }
  for (MultiplayerLock* lock : locks) lock->StartGame();
}

}  // namespace SnapOpen

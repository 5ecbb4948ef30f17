/*
 * Starts a Classic round with a hat picked by index, and ends it on request.
 */
#include "hats/HatTester.h"

#include <algorithm>

#include "hats/HatDatabase.h"
#include "lock/Lock.h"

namespace SnapOpen {

void HatTester::SetHat(int n) {
  if (!hatDatabase || hatDatabase->size() == 0) return;
  // With 5 hats, -1 becomes 0 and 9 becomes 4; an empty database would put the upper bound below
  // zero.
  currentHat = std::clamp(n, 0, static_cast<int>(hatDatabase->size()) - 1);
  if (player) player->Initialize(GameMode::Classic, 1, &hatDatabase->GetHatItem(currentHat));
}

void HatTester::Pop() {
  if (player) player->EndRound(true);
}

}  // namespace SnapOpen

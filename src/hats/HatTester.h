// A preview bench: puts any catalogue hat on a lock, steps through the catalogue, and
// pops the lock so the hat plays its pop. Stepping stops at the first and the last hat.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

class HatDatabase;
class Lock;

class HatTester : public engine::Component {
 public:
  HatDatabase* hatDatabase = nullptr;
  Lock* player = nullptr;
  int currentHat = 0;

  // Puts the hat at position `n` (kept within the catalogue) on the lock.
  void SetHat(int n);
  void NextHat() { SetHat(currentHat + 1); }
  void PreviousHat() { SetHat(currentHat - 1); }
  void Reset() { SetHat(currentHat); }
  // Ends the lock's game as won: the lock pops and the hat with it.
  void Pop();

 protected:
  void Start() override { SetHat(0); }
};

}  // namespace SnapOpen

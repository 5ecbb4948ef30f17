// Builds a playable lock in the world: the pivots the rules turn, the drawn parts the
// animator moves and tints, and the press area that feeds taps.
#pragma once

#include <functional>
#include <string>

namespace SnapOpen {

namespace engine {
class Node;
}

class Lock;

// Where the face (the pivot of needle and goal) sits in the lock, world units.
inline constexpr float kFaceCentreY = -0.03f;

struct LockBuildOptions {
  std::string name = "Lock";
  bool pressable = true;     // a press area over the lock, and Space/Enter/gamepad A
  bool acceptsKeys = true;
  // Adds the lock's component to its root; a plain Lock when unset.
  std::function<Lock&(engine::Node& root)> makeLock;
};

// Creates the lock under `parent` (its first child is the animated body) and returns it.
Lock& BuildLock(engine::Node& parent, const LockBuildOptions& options);

}  // namespace SnapOpen

// The tint colours of a lock's parts: colour i tints the lock animator's part i
// through the material colour "_Tint".
#pragma once

#include <vector>

#include "platform/render/Color.h"

namespace SnapOpen {

struct LockPalette {
  std::vector<engine::Color> colors;

  // Paints the game's own lock, when a game is running.
  void SetColor() const;

  // Body, face, ring, goal marker, classic hat.
  static LockPalette Default();
};

}  // namespace SnapOpen

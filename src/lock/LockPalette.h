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

  // The colour of a star on the goal marker: gold, or the face's dark colour where gold
  // would melt into the marker (a yellow goal), so a star goal always stands out.
  engine::Color StarColor() const;
  // The contrast ratio of two colours by their relative luminance: 1 (none) to 21.
  static float Contrast(engine::Color a, engine::Color b);
  static constexpr float kMinStarContrast = 2.f;
};

}  // namespace SnapOpen

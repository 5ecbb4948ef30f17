// Lays the prize locks out as a row: the first `shown` children of its node stand side
// by side `spacing` apart; the others are hidden. Runs every frame, so a lock moved to
// another sibling position takes its place at once.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

class PrizeLockRow : public engine::Component {
 public:
  int shown = 3;
  float spacing = 330.f;

  void Arrange();

 protected:
  void Awake() override { Arrange(); }
  void Update(float) override { Arrange(); }
};

}  // namespace SnapOpen

// One place on the ring that the player must hit: its angle (un-normalised degrees) and
// whether it carries a star.
#pragma once

namespace SnapOpen {

struct Goal {
  float angle = 0.f;
  bool isStar = false;

  Goal() = default;
  Goal(float angle, bool isStar) : angle(angle), isStar(isStar) {}
};

}  // namespace SnapOpen

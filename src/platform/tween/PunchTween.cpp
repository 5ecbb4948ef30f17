/*
 * Swings a vector around its starting value along half sines that fade out. Begin stores the start
 * and Apply writes start plus an offset from Curve, so no error builds up between frames.
 */
#include "platform/tween/PunchTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SnapOpen::engine {

PunchTween::PunchTween(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 punch,
                       float seconds, int vibrato, float elasticity)
    : get_(std::move(get)),
      set_(std::move(set)),
      punch_(punch),
      swings_(std::max(1, static_cast<int>(std::lround(static_cast<float>(vibrato) * seconds)))),
      elasticity_(std::clamp(elasticity, 0.f, 1.f)) {
  duration = std::max(0.f, seconds);
}

// With 5 swings at t 0.3, x is 1.5: halfway through swing 1, giving -0.8 times the elasticity.
float PunchTween::Curve(float t, int swings, float elasticity) {
  // Float sin(pi) is not exactly 0, so both ends return early; the negated test also catches NaN.
  if (!(t > 0.f) || t >= 1.f || swings < 1) return 0.f;
  const float x = t * static_cast<float>(swings);
  const int swing = std::min(static_cast<int>(x), swings - 1);
  const float within = x - static_cast<float>(swing);
  // Each swing is a half sine; they shrink linearly, and every other one goes backwards.
  const float size = static_cast<float>(swings - swing) / static_cast<float>(swings);
  const float side = swing % 2 == 0 ? 1.f : -elasticity;
  return side * size * std::sin(std::numbers::pi_v<float> * within);
}

void PunchTween::Begin() { start_ = get_(); }

void PunchTween::Apply(float eased) { set_(start_ + punch_ * Curve(eased, swings_, elasticity_)); }

}  // namespace SnapOpen::engine

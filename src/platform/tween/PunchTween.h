// A punch: a vector value swings out by the punch from where it starts, back past the
// start (by `elasticity` of each swing), out again with less each time, and settles
// exactly on the start. `vibrato` is swings per second, at least one swing in all.
#pragma once

#include <functional>
#include <glm/vec3.hpp>

#include "platform/tween/TweenCore.h"

namespace SnapOpen::engine {

class PunchTween : public TweenCore {
 public:
  PunchTween(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 punch, float seconds,
             int vibrato, float elasticity);

  // The offset, in punches, at progress t of a punch of `swings` swings: 0 at both ends.
  static float Curve(float t, int swings, float elasticity);

 protected:
  void Begin() override;
  void Apply(float eased) override;

 private:
  std::function<glm::vec3()> get_;
  std::function<void(glm::vec3)> set_;
  glm::vec3 punch_;
  glm::vec3 start_{0.f};
  int swings_;
  float elasticity_;
};

}  // namespace SnapOpen::engine

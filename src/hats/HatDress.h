// What a hat's drawing works with: the body to draw the hat on (its origin is the seat,
// where the hat sits on the shackle's arch), the pose to tune, the grander pose of an
// event hat's Rare and Gold dress (null for other hats), and the burst a pop plays
// (null for the bare classic shackle).
#pragma once

#include <functional>
#include <vector>

#include "hats/HatSketch.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

class HatPose;

struct HatDress {
  HatSketch body;
  HatPose& pose;
  HatPose* deluxe;
  engine::ParticleSystem* sparkle;

  // Tunes the pose and, on an event hat, the grander one alike.
  void Each(const std::function<void(HatPose&)>& tune) const;
  // A part hidden at rest that grows in on a pop; `deluxeOnly`: only in the grander
  // dress, so on other hats it stays hidden.
  void Reveal(engine::Node& part, float delay = 0.08f, bool deluxeOnly = false) const;
  void Spin(engine::Node& part, glm::vec3 turn, float seconds) const;
  void Wobble(engine::Node& part, float degrees, float delay = 0.1f) const;
  // The burst's colours and size.
  void Sparkles(std::vector<engine::Color> colors, int count = 16) const;
};

}  // namespace SnapOpen

// The one particle burst buttons throw when clicked. A single instance lives on a
// top-most canvas of the menu scene; Play moves it to a point and bursts it there in
// the colours given.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

class ButtonParticle : public engine::Component {
 public:
  static inline ButtonParticle* instance = nullptr;

  engine::ParticleSystem* particle = nullptr;  // on this node when not set
  engine::Node* thisTransform = nullptr;

  // A burst at `position` (canvas units of the particle's canvas; z is ignored) with
  // colours picked along `color`. Nothing without an instance or for no colours.
  static void Play(glm::vec3 position, const std::vector<engine::Color>& color);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace SnapOpen

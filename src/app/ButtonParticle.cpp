/*
 * Registers itself as the shared instance on waking and serves the static Play through it.
 */
#include "app/ButtonParticle.h"

#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"

namespace SnapOpen {

void ButtonParticle::Awake() {
  instance = this;
  thisTransform = &node();
  if (!particle) particle = node().GetComponent<engine::ParticleSystem>();
}

void ButtonParticle::OnDestroy() {
  // A newer instance may already have registered; it must not be cleared by the old one going.
  if (instance == this) instance = nullptr;
}

void ButtonParticle::Play(glm::vec3 position, const std::vector<engine::Color>& color) {
  if (!instance || !instance->particle || color.empty()) return;
  instance->particle->startColors = color;
  instance->thisTransform->rect.anchoredPosition = {position.x, position.y};
  instance->particle->Play();
}

}  // namespace SnapOpen

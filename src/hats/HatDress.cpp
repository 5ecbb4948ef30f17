/*
 * Lets a hat's drawing code tune its poses and burst without asking which kind of hat it is. Calls
 * reach the plain pose and, where there is one, the grander pose.
 */
#include "hats/HatDress.h"

#include "hats/HatPose.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"

namespace SnapOpen {

void HatDress::Each(const std::function<void(HatPose&)>& tune) const {
  tune(pose);
  if (deluxe) tune(*deluxe);
}

void HatDress::Reveal(engine::Node& part, float delay, bool deluxeOnly) const {
  const glm::vec3 full = part.localScale;
  if (deluxe) deluxe->AddReveal(part, delay);
  part.localScale = full;  // each pose takes the full size as it finds it
  if (!deluxeOnly) pose.AddReveal(part, delay);
  // Zeroed only after both poses have read the scale; done earlier, they would record zero as the
  // full size.
  part.localScale = glm::vec3(0.f);
}

void HatDress::Spin(engine::Node& part, glm::vec3 turn, float seconds) const {
  Each([&](HatPose& p) { p.AddSpinner(part, turn, seconds); });
}

void HatDress::Wobble(engine::Node& part, float degrees, float delay) const {
  Each([&](HatPose& p) { p.AddWobble(part, degrees, delay); });
}

void HatDress::Sparkles(std::vector<engine::Color> colors, int count) const {
  // A hat without a burst ignores the request, so drawing code need not check.
  if (!sparkle) return;
  sparkle->startColors = std::move(colors);
  sparkle->bursts = {{0.f, count}};
}

}  // namespace SnapOpen

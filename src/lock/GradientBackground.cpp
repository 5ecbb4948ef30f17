/*
 * Blends the backdrop between colour pairs and swaps the particle system that plays over it. Awake
 * gives the quad its own material and gathers the systems; ChangeParticle makes one of them
 * currentSystem, which the speed methods act on and without which they do nothing. ChangeColor
 * drives Transition from the starting pair to the new gradient, while the current pair holds the
 * mix last reached.
 */
#include "lock/GradientBackground.h"

#include <algorithm>
#include <memory>

#include "app/MasterManager.h"
#include "platform/core/Node.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {

using engine::Ease;
using engine::Tweens;

// Goes depth first, a parent before its children, and skips the root's own system. This order
// gives the numbers that ChangeParticle takes.
void CollectSystems(const engine::Node& node, std::vector<engine::ParticleSystem*>& out) {
  for (std::size_t i = 0; i < node.childCount(); ++i) {
    engine::Node& child = node.GetChild(i);
    if (auto* system = child.GetComponent<engine::ParticleSystem>()) out.push_back(system);
    CollectSystems(child, out);
  }
}

// Short levels get a kick on their last tap; long ones race a little more steadily.
float TapSpeedTarget(int currentTap, int totalLevelTaps) {
  if (currentTap == 0 || totalLevelTaps <= 0) return 0.75f;
  float k;
  if (totalLevelTaps <= 6)
    k = currentTap >= 3 && currentTap == totalLevelTaps - 1 ? 4.f : 2.f;
  else
    k = static_cast<float>(totalLevelTaps) / 100.f * 0.25f + 1.2f;
  // On a 4-tap level, tap 2 gives 2/4 * 2 = 1 and a speed of 1.75, and tap 3 gives 3/4 * 4 = 3 and
  // 9.75. On a 20-tap level k is 1.25, so tap 10 gives about 1.14.
  const float done = static_cast<float>(currentTap) / static_cast<float>(totalLevelTaps) * k;
  return done * done + 0.75f;
}

}  // namespace

void GradientBackground::Awake() {
  instance = this;
  backgroundGradient = node().GetComponent<engine::GradientQuad>();
  if (backgroundGradient) {
    // A copy keeps the colour changes off anything else that uses the same material, and a missing
    // one is created, so Transition can rely on it.
    const auto& shared = backgroundGradient->material;
    backgroundGradient->material = shared ? std::make_shared<engine::Material>(*shared)
                                          : std::make_shared<engine::Material>();
    const engine::Material& own = *backgroundGradient->material;
    current1 = starting1 = own.GetColor("_Color0", backgroundGradient->color);
    current2 = starting2 = own.GetColor("_Color1", backgroundGradient->topColor);
  }
  CollectSystems(node(), particles);
}

void GradientBackground::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GradientBackground::ChangeParticle(int partNum) {
  if (partNum == currentNum) return;
  currentNum = partNum;

  if (currentSystem) {
    engine::Node& leaving = currentSystem->node();
    // The node is switched off only once it has shrunk, so it does not vanish at full size.
    Tweens::Scale(leaving, 0.f, kSystemScaleSeconds).OnComplete([&leaving] { leaving.SetActive(false); });
    currentSystem = nullptr;
  }
  // A negative number just clears the stage.
  if (partNum < 0 || particles.empty()) return;

  const int last = static_cast<int>(particles.size()) - 1;
  // Numbers past the end take the last system: with three of them, 7 gives index 2.
  engine::ParticleSystem& next = *particles[static_cast<std::size_t>(std::clamp(partNum, 0, last))];
  engine::Node& arriving = next.node();
  // A system coming back while it still scales away must not be switched off at the end.
  Tweens::Kill(arriving);
  arriving.SetActive(true);
  arriving.localScale = glm::vec3(0.f);
  Tweens::Scale(arriving, 1.f, kSystemScaleSeconds);
  next.Play();
  currentSystem = &next;
}

void GradientBackground::Transition(float t, const ColorGradient& gradient) {
  // Mixed from the fixed starting pair; mixing from the current pair would compound at every step.
  current1 = engine::Color::Lerp(starting1, gradient.start, t);
  current2 = engine::Color::Lerp(starting2, gradient.end, t);
  // The current pair is kept up to date even without a quad, so a later change still starts from
  // the right colours.
  if (!backgroundGradient) return;
  engine::Material& material = *backgroundGradient->material;
  material.SetColor("_Color0", current1);
  material.SetColor("_Color1", current2);
  material.SetFloat("_TransitionSpeed", t);
}

void GradientBackground::ChangeColor(const ColorGradient& gradient, bool immediate) {
  // A change still running would overwrite this one.
  tween.Kill();
  if (immediate) {
    Transition(1.f, gradient);
    // The next change must set out from these colours.
    starting1 = gradient.start;
    starting2 = gradient.end;
    return;
  }
  // Setting out from the mix on screen avoids a jump when a change is cut short: a channel stopped
  // half-way from 0.2 to 0.6 goes on from 0.4.
  starting1 = current1;
  starting2 = current2;
  // The gradient is captured by value because the tween outlives the caller's reference.
  tween = Tweens::Float(0.f, 1.f, kColorChangeSeconds, [this, gradient](float t) { Transition(t, gradient); });
  tween.SetTarget(*this);
}

engine::Tween GradientBackground::SpeedTo(float end, float duration, Ease ease) {
  if (!currentSystem) return {};
  // The local pointer ties the tween to this system, even if ChangeParticle picks another
  // meanwhile.
  engine::ParticleSystem* system = currentSystem;
  return Tweens::To<float>([system] { return system->simulationSpeed; },
                           [system](float speed) { system->simulationSpeed = speed; }, end, duration)
      .SetEase(ease)
      .SetTarget(*system);
}

// Takes a fixed starting speed, where SpeedTo reads it from the system.
engine::Tween GradientBackground::SpeedFromTo(float from, float end, float duration, Ease ease) {
  if (!currentSystem) return {};
  engine::ParticleSystem* system = currentSystem;
  return Tweens::Float(from, end, duration, [system](float speed) { system->simulationSpeed = speed; })
      .SetEase(ease)
      .SetTarget(*system);
}

void GradientBackground::TapSpeedUpParticle(int currentTap, int totalLevelTaps) {
  if (MasterManager::isMultiplayer) return;
  SpeedTo(TapSpeedTarget(currentTap, totalLevelTaps), 0.2f, Ease::OutExpo);
}

void GradientBackground::WinSlowDownParticle() {
  if (!currentSystem) return;
  // The speed is read once for both tweens. From 1 it climbs to 1.2 in half a second, and the
  // delay then lets the fall to 0.2 take over for 2.5 s.
  const float s = currentSystem->simulationSpeed;
  SpeedFromTo(s, s + 0.2f, 0.5f, Ease::InBack);
  SpeedFromTo(s, 0.2f, 2.5f, Ease::OutExpo).SetDelay(0.5f);
}

void GradientBackground::GameOverSlowDownParticle() { SpeedTo(0.2f, 1.f, Ease::OutQuad); }

void GradientBackground::MultiplayerSpeedUp(int pos) {
  // A lower position runs faster: 1 gives 0.95, 4 gives 0.65 and 10 gives 0.05.
  SpeedTo(static_cast<float>(10 - pos) * 0.1f + 0.05f, 0.1f, Ease::OutExpo);
}

void GradientBackground::StartMultiplayerAnimation() {
  if (currentSystem) currentSystem->Play();
}

}  // namespace SnapOpen

// The game scene's backdrop: a two-colour gradient that cross-fades when the level band
// changes, and the particle systems among its children, one shown at a time, whose
// simulation speed follows the play (faster with each correct tap, a kick and a
// slow-down on a win, a slow-down on a loss, set by the players left in a match).
//
// Speed tweens are never killed before a new one starts: when several run at once,
// the newest writes last in a frame.
#pragma once

#include <vector>

#include "lock/Theme.h"
#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class GradientQuad;
class ParticleSystem;
}  // namespace engine

class GradientBackground : public engine::Component {
 public:
  static inline GradientBackground* instance = nullptr;

  static constexpr int kNoSystem = -10;
  static constexpr float kColorChangeSeconds = 0.7f;
  static constexpr float kSystemScaleSeconds = 0.5f;

  // The graphic on this node; it draws from a private copy of its material.
  engine::GradientQuad* backgroundGradient = nullptr;
  engine::Color current1, current2;    // the end colours as drawn now
  engine::Color starting1, starting2;  // where a colour change starts from
  engine::ParticleSystem* currentSystem = nullptr;
  int currentNum = kNoSystem;
  // Every particle system below this node, depth first in child order.
  std::vector<engine::ParticleSystem*> particles;
  engine::Tween tween;  // the running colour change

  // Shows system `partNum` (clamped to the list; below 0 none) after scaling the shown
  // one away. The index already shown does nothing.
  void ChangeParticle(int partNum);
  // To the gradient's colours over kColorChangeSeconds, or at once.
  void ChangeColor(const ColorGradient& gradient, bool immediate);
  // `currentTap`: the correct taps of the level before the one being celebrated.
  void TapSpeedUpParticle(int currentTap, int totalLevelTaps);
  void WinSlowDownParticle();
  void GameOverSlowDownParticle();
  // `pos`: the number of players left in the match.
  void MultiplayerSpeedUp(int pos);
  void StartMultiplayerAnimation();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Transition(float t, const ColorGradient& gradient);
  // A tween of the shown system's speed from its value when the tween starts; empty
  // without a shown system.
  engine::Tween SpeedTo(float end, float duration, engine::Ease ease);
  engine::Tween SpeedFromTo(float from, float end, float duration, engine::Ease ease);
};

}  // namespace SnapOpen

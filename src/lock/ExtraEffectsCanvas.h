// A cinematic moment for the game scene: letterbox bars slide in over the screen, the
// game's user interface fades away and a white flash goes off; or all of it goes back.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class CanvasGroup;
class Node;
}  // namespace engine

class ExtraEffectsCanvas : public engine::Component {
 public:
  static constexpr float kBarHeight = 200.f;  // canvas units
  static constexpr float kFlashAlpha = 0.8f;
  static constexpr float kFlashSeconds = 0.2f;  // each way

  float cinematicTransitionDuration = 0.3f;
  engine::Node* cinematicBarsHolder = nullptr;
  engine::CanvasGroup* gameCanvas = nullptr;
  engine::CanvasGroup* flashCanvas = nullptr;
  // The holder and every node below it, collected when the component starts.
  std::vector<engine::Node*> barsRects;

  // Everything starts after `delay` seconds.
  void CinematicPop(bool show, float delay);

 protected:
  void Start() override;
};

}  // namespace SnapOpen

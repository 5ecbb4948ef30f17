// Scrolls a text sideways without end: it moves 4000 units in `speed` seconds and, once
// it has left the band (past ±1500), jumps to sit right behind its twin, which scrolls
// the same way; two texts pointing at each other form an endless band.
#pragma once

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Text;
}

class RepeatTextScrolling : public engine::Component {
 public:
  static constexpr float kScrollDistance = 4000.f;
  static constexpr float kBandEdge = 1500.f;

  engine::Text* otherText = nullptr;
  float speed = 20.f;  // seconds for one scroll of kScrollDistance
  bool isReverse = false;

  void RepeatScrolling();

 protected:
  void Start() override;
  void Update(float deltaTime) override;

 private:
  engine::Tween scroll_;
};

}  // namespace SnapOpen

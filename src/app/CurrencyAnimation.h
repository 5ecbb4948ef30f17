// The fly-in of currency icons to the header's counters: a handful of stars (or gems)
// pop out around the middle of the screen, scatter, and fly one after another into
// their counter, after which the caller's callback runs once.
//
// 25 icons of each kind are made when the component wakes (the template and 24 more
// built by `buildStar` / `buildGem` under the holders) and reused by every fly-in; a
// fly-in started while another runs takes the same icons over, and both callbacks still
// run.
#pragma once

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/tween/Sequence.h"

namespace SnapOpen {

namespace engine {
class Node;
}

class CurrencyAnimation : public engine::Component {
 public:
  static constexpr int kIcons = 25;
  static constexpr float kScatterRadius = 400.f;
  static constexpr float kMaxStagger = .4f;

  using IconBuilder = std::function<engine::Node&(engine::Node& holder)>;

  // Set in the scene. The templates are the first icons of their kinds and sit under
  // their holders; the positions are the counters the icons fly to.
  engine::Node* starTemplate = nullptr;
  engine::Node* starHolder = nullptr;
  engine::Node* gemTemplate = nullptr;
  engine::Node* gemHolder = nullptr;
  engine::Node* starPositon = nullptr;
  engine::Node* gemPosition = nullptr;
  IconBuilder buildStar;
  IconBuilder buildGem;

  std::vector<engine::Node*> stars;
  std::vector<engine::Node*> gems;
  std::array<engine::Sequence, kIcons> animations;

  // Flies `count` icons (at most 25) to their counter, then calls `callback` (may be empty).
  void ShowCurrency(bool isStars, int count, std::function<void()> callback);

 protected:
  void Awake() override;

 private:
  engine::Sequence FlyIn(engine::Node& icon, glm::vec2 target);
};

}  // namespace SnapOpen

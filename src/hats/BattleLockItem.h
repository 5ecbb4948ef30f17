// One tier of the battle pass: its title ("Tier 1" for the first), its price in gems
// and its hat's icon. A tier that is not complete opens the buy popup when pressed;
// a complete one (the player holds its hat) is marked owned and its button does
// nothing. A tier the gems do not reach is shown greyed.
#pragma once

#include <string>

#include "hats/BattlePassInfo.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class Node;
class Text;
}  // namespace engine

class HatDatabase;

class BattleLockItem : public engine::Component {
 public:
  static constexpr float kOffsetStep = 0.2f;
  static constexpr float kTooDearAlpha = 0.45f;

  engine::Text* lockTitleText = nullptr;
  engine::Text* hatNameText = nullptr;  // the tier's hat by name, under its title
  engine::Text* gemCountText = nullptr;
  engine::Node* itemMesh = nullptr;  // holds the hat's icon
  engine::Button* buyButton = nullptr;
  engine::Animator* lockAnimator = nullptr;  // the first among the cell's children, found when it wakes
  engine::Node* ownedMark = nullptr;         // shown on a complete tier
  engine::CanvasGroup* group = nullptr;      // greys a tier the gems do not reach
  HatDatabase* hatDatabase = nullptr;

  // "Tier {n}" for the tier at position n − 1.
  static std::string TierTitle(int position);

  // `lockNum` is the tier's position in the pass.
  void Initialize(bool complete, const BattlePassInfo::BattleLock& lockInfo, int lockNum);
  void SetAffordable(bool affordable);

  bool complete() const { return complete_; }

 protected:
  void Awake() override;

 private:
  bool complete_ = false;
};

}  // namespace SnapOpen

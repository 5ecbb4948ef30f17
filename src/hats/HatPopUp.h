// The hat reveal: a closed prize lock drops in, the player taps it, it springs open
// with its sounds, falls off the bottom of the screen, and the equip card rises with
// the new hat. Closing the card drops the reveal away and ends the purchase
// (MasterManager::isBuyingNewHat). The reveal grants nothing: its callers record the hat.
// From UnlockHat to Close it holds the game behind it (engine::ModalPanels).
//
// One lives in each scene; the menu's is authored at 1/2300 of a canvas unit, so its
// body is scaled up by that much whenever it opens, a game running behind it or not.
#pragma once

#include <functional>
#include <vector>

#include "hats/HatItem.h"
#include "hats/PrizeLock.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class Node;
}  // namespace engine

class EquipHatMenu;

class HatPopUp : public engine::Component {
 public:
  // Makes one prize lock under the given parent; its root carries an Animator with
  // the trigger "Unlock".
  using LockTemplate = std::function<engine::Node&(engine::Node& parent)>;

  static constexpr const char* kUnlockTrigger = PrizeLock::kUnlockTrigger;
  static constexpr float kMenuBodyScale = 2300.f;
  static constexpr float kOpenSeconds = 1.25f;  // the opening plays before the fall
  static constexpr float kCardDelay = 1.3f;

  engine::CanvasGroup* canvasGroup = nullptr;
  engine::Button* openButton = nullptr;
  engine::Node* continueButton = nullptr;
  engine::Node* parentObj = nullptr;
  engine::Node* lockParent = nullptr;
  std::vector<LockTemplate> unlockLocks;  // by hatType
  engine::Animator* unlockAnimator = nullptr;
  HatItem* itemToUnlock = nullptr;
  EquipHatMenu* equipHatCard = nullptr;
  engine::Node* buyHatPopUp = nullptr;  // may be null; pushed aside when stars run short
  bool inMenuScene = false;  // which scene's reveal this is, not whether a game runs

  // The prize lock of `hatType` (the first one for a type it has none of), closed.
  void UnlockHat(int hatType, HatItem* hatItem);
  void ActuallyUnlock();
  void PopUpNewHatCard();
  void DropOpenLock();
  void Close();

  // Where the body falls to, for a screen `height` units tall.
  static float DropY(int height) { return static_cast<float>(-height / 2) - 1800.f; }

 protected:
  void Awake() override;
};

}  // namespace SnapOpen

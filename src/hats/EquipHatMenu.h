// The equip card: a popup that shows one hat large, turning, with its name, rarity and
// description, and a button that puts it on the lock and makes it the player's hat.
// Opened from an inventory cell, or at the end of a hat reveal; opened outside the
// inventory (MasterManager::inInventory false) it grows its rays and, when it closes,
// drops the reveal screen away too.
#pragma once

#include "app/PopUpMenu.h"
#include "hats/HatItem.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

class HatPopUp;
class LockAnimator;

class EquipHatMenu : public PopUpMenu {
 public:
  static constexpr float kPanelY = -165.f;
  static constexpr float kMeshScale = 2820.f;
  static constexpr float kRayScale = 8.f;
  static constexpr float kSpinSeconds = 10.f;
  static constexpr const char* kCurrentHatHeader = "<SIZE=70%>CURRENT HAT <SIZE=100%>\n";

  engine::Node* equipMesh = nullptr;  // holds the hat's icon (built by Initialize)
  engine::Text* nameText = nullptr;
  engine::Text* rarityText = nullptr;
  engine::Text* descriptionText = nullptr;
  engine::Text* currentHatHeader = nullptr;
  engine::Button* equipButton = nullptr;
  engine::Node* hatPanel = nullptr;
  LockAnimator* playerCurrentLock = nullptr;  // its lockParent is the scaled body
  engine::Node* header = nullptr;
  HatPopUp* prizeLockScreen = nullptr;
  engine::Node* godraySpin = nullptr;
  HatItem* currentItem = nullptr;

  void Init() override;
  void Open() override;
  void Close() override;
  void Initialize(HatItem& hatItem);
  void EquipHat();
  void SetNewHat();
  void SetCurrentHatText();

 private:
  engine::Tween raySpin_;
  engine::Tween meshSpin_;
};

}  // namespace SnapOpen

// One cell of the hat inventory: the hat's icon turning slowly, its name (or "? ? ?"
// while the hat is not owned), the first letter of its rarity, and the tab's colour.
// A click on an owned cell opens the equip card with the hat; a locked cell does
// nothing. The icon shows in its own colours when owned and as a dark silhouette when
// not (the two looks of `materials`).
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "hats/HatItem.h"
#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/render/Material.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Graphic;
class Node;
class Text;
class Toggle;
}  // namespace engine

class EquipHatMenu;
class OnClickButton;

class HatUIItem : public engine::Component {
 public:
  static constexpr const char* kHiddenName = "? ? ?";
  static constexpr float kSpinSeconds = 10.f;

  HatItem* item = nullptr;
  engine::Toggle* toggle = nullptr;
  OnClickButton* equipButton = nullptr;  // found on the cell's own node when it wakes
  std::vector<engine::Graphic*> colorImages;
  engine::Text* nameText = nullptr;
  engine::Text* tagText = nullptr;
  engine::Node* meshFilter = nullptr;  // holds the icon (built by Initialize)
  // [0] the owned look (the icon's own), [1] the locked look put on every part of it.
  std::array<engine::MaterialRef, 2> materials;
  EquipHatMenu* equipHatMenu = nullptr;
  float spinPhase = 0.f;  // degrees the icon's turn starts at

  void Initialize(HatItem& hatItem, engine::Color rarityColor);
  void SetLock(bool unlocked);
  // Opens the equip card with this hat, when it is owned.
  void UpdateHat();
  void Toggle();

  bool unlocked() const;

 protected:
  void Awake() override;

 private:
  engine::Tween spin_;
  // Every drawn part of the icon with the material it was built with.
  std::vector<std::pair<engine::Graphic*, engine::MaterialRef>> iconParts_;
};

}  // namespace SnapOpen

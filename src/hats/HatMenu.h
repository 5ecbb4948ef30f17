// The hat inventory: a full-screen panel with one cell per catalogue hat in three
// rarity tabs, the owned/total count of each tab, and a lock wearing the current hat
// that turns as the player drags the strip under it. The cells are made on the first
// opening; later openings only refresh which hats are owned. MasterManager::inInventory
// is true exactly while the panel is shown.
#pragma once

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Node;
class ScrollRect;
class Text;
}  // namespace engine

class HatDatabase;
class HatUIItem;
class LockAnimator;

class HatMenu : public engine::Component {
 public:
  struct HatRarityMenu {
    engine::Color color;
    engine::ScrollRect* scroll = nullptr;  // its content holds the tab's cells
    engine::Text* collectionText = nullptr;
  };

  static constexpr float kLockScale = 2000.f;
  static constexpr float kSpinPhaseStep = 137.5f;  // degrees between neighbouring cells' icons

  HatDatabase* hatDatabase = nullptr;
  // Makes one cell under the given parent: the scene's template, copied once per hat.
  std::function<HatUIItem&(engine::Node& parent)> templateHatItem;
  std::array<HatRarityMenu, 3> menus;  // by ItemRarity
  // Cells are laid out in rows of `columns`, `cellPitch` apart, from the content's top.
  int columns = 3;
  glm::vec2 cellPitch{320.f, 380.f};
  engine::Node* parent = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* openButton = nullptr;
  engine::Node* canvas = nullptr;
  engine::CanvasGroup* canvasGroup = nullptr;
  LockAnimator* playerCurrentLock = nullptr;  // its node turns; its lockParent scales
  engine::Node* lockPlayButton = nullptr;
  engine::Node* lockRotateScrollView = nullptr;  // its x position turns the lock
  engine::Text* currentHatDisplayText = nullptr;
  engine::Node* header = nullptr;
  // Raised each time the inventory opens (its first-opening tour listens).
  engine::Event<> onShown;
  bool isInitialized = false;

  void ShowMenu(bool show);
  void Initialize();
  void UpdateHatsStatus();
  void SetCurrentHatDisplayText();
  void SetNewEquippedHatInInventory();

  // "{owned}/{total}".
  static std::string CollectionText(int owned, int total);

 protected:
  void Awake() override;
  void Update(float deltaTime) override;
};

}  // namespace SnapOpen

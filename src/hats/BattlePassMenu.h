// The battle-pass screen, reached from the menu: the pass's title and week, the gem
// balance, and one tier cell per tier of the backend's "currentBattlePass" with its
// price, greyed when the gems do not reach it and marked owned when the player holds
// its hat. Each time it opens, and after every tier bought, it records the highest
// tier held as the profile's currentBattleLock (saved with the profile).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "hats/BattlePassInfo.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
class CanvasGroup;
class Node;
class Text;
}  // namespace engine

class BattleLockItem;
class BuyLockMenu;
class HatDatabase;

class BattlePassMenu : public engine::Component {
 public:
  static constexpr const char* kNoPass = "NO BATTLE PASS RIGHT NOW";

  HatDatabase* hatDatabase = nullptr;
  // Makes one tier cell under the given parent.
  std::function<BattleLockItem&(engine::Node& parent)> templateCell;
  float cellPitch = 250.f;
  engine::Node* canvas = nullptr;
  engine::CanvasGroup* canvasGroup = nullptr;
  engine::Node* panel = nullptr;
  engine::Button* openButton = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* weekText = nullptr;
  engine::Text* gemText = nullptr;
  engine::Text* emptyText = nullptr;
  engine::Node* cellParent = nullptr;  // a scroll view's content
  BuyLockMenu* buyLockMenu = nullptr;

  void ShowMenu(bool show);
  // Reads the pass, fills the cells and records the highest tier held.
  void Refresh();

  bool isOpen() const;
  const std::vector<BattleLockItem*>& cells() const { return cells_; }
  // The pass of the last login, none when the backend has none (or it is unreadable).
  static std::optional<BattlePassInfo> CurrentPass();

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

 private:
  std::vector<BattleLockItem*> cells_;
  std::optional<BattlePassInfo> pass_;
  int shownGems_ = -1;

  void ShowAffordable();
  void OnPassHatBought(const std::string& itemId);
};

}  // namespace SnapOpen

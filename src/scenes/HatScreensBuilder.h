// Builds the hat screens into a scene, canvas units (1080 × 1920, y up): the reveal
// with its prize locks and the equip card that follows it, the inventory with its three
// rarity tabs and its own equip card, and the battle-pass screen with its buy popup.
#pragma once

namespace SnapOpen {

namespace engine {
class Node;
class Scene;
}  // namespace engine

class BattlePassMenu;
class BuyLockMenu;
class EquipHatMenu;
class HatDatabase;
class HatMenu;
class HatPopUp;
class LockAnimator;

// Sort orders: the full screens over the menu and its header, the buy popup over them,
// the reveal over the buy popup as it closes, the cards over the reveal (the error
// popup stays above all).
inline constexpr int kHatScreenCanvasOrder = 40;
inline constexpr int kBuyLockCanvasOrder = 44;
inline constexpr int kHatRevealCanvasOrder = 46;
inline constexpr int kHatCardCanvasOrder = 48;

// A prize lock (tier `lockNum`: 0 purple, 1 pink, 2 and up gold) under `parent`.
engine::Node& BuildPrizeLock(engine::Node& parent, int lockNum);

struct HatRevealParts {
  HatPopUp& popUp;  // its node is the reveal's canvas, inactive until a reveal
  EquipHatMenu& card;
};
// `menu`: the menu scene's reveal, whose body is authored at 1/2300 of a canvas unit.
// `lock` is the lock the card's equip button dresses.
HatRevealParts BuildHatReveal(engine::Scene& scene, bool menu, LockAnimator* lock);

HatMenu& BuildHatInventory(engine::Scene& scene, HatDatabase* hats);

BuyLockMenu& BuildBuyLockMenu(engine::Scene& scene, HatDatabase* hats);
BattlePassMenu& BuildBattlePass(engine::Scene& scene, HatDatabase* hats, BuyLockMenu& buyLock);

}  // namespace SnapOpen

/*
 * Fills one tier cell from its pass entry and ties its button to the buy popup. Initialize can run
 * again on the same cell, so it clears the old listeners first. SetAffordable relies on the
 * completeness stored there and has to follow it.
 */
#include "hats/BattleLockItem.h"

#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "hats/HatModels.h"
#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"

namespace SnapOpen {

std::string BattleLockItem::TierTitle(int position) { return "Tier " + std::to_string(position + 1); }

void BattleLockItem::Awake() {
  for (std::size_t i = 0; i < node().childCount() && !lockAnimator; ++i)
    lockAnimator = node().GetChild(i).GetComponentInChildren<engine::Animator>();
}

void BattleLockItem::Initialize(bool complete, const BattlePassInfo::BattleLock& lockInfo, int lockNum) {
  complete_ = complete;
  if (lockAnimator) lockAnimator->SetFloat("Offset", static_cast<float>(lockNum) * kOffsetStep);
  if (buyButton) {
    buyButton->onClick.RemoveAllListeners();
    if (!complete) {
      const std::string title = TierTitle(lockNum);
      // Captured by value, because the listener outlives this call and the pass entry may have
      // been replaced by the time of the press.
      buyButton->onClick.AddListener([lockInfo, title] {
        if (PopupManager::instance)
          PopupManager::instance->ShowBuyLock(lockInfo.itemId, title, lockInfo.price, lockInfo.lockNum);
      });
    }
  }
  if (lockTitleText) lockTitleText->text = TierTitle(lockNum);
  if (gemCountText) gemCountText->text = std::to_string(lockInfo.price);
  if (ownedMark) ownedMark->SetActive(complete);
  // The id names a hat only when "hat" is its whole second part: "fez_hat_2" and "fez_hat" pass,
  // "fez_hatbox" does not. The lookup then uses "fez_hat", without the level.
  const auto first = lockInfo.itemId.find('_');
  const bool namesHat = first != std::string::npos && lockInfo.itemId.compare(first + 1, 3, "hat") == 0 &&
                        (lockInfo.itemId.size() == first + 4 || lockInfo.itemId[first + 4] == '_');
  const HatItem* hat = hatDatabase && namesHat ? &hatDatabase->GetHatItem(lockInfo.itemId.substr(0, first) + "_hat") : nullptr;
  if (hatNameText) hatNameText->text = hat ? hat->displayName : std::string();
  if (itemMesh && hat) {
    for (std::size_t i = itemMesh->childCount(); i-- > 0;) itemMesh->GetChild(i).Destroy();
    HatModels::BuildIcon(*hat, *itemMesh);
  }
}

void BattleLockItem::SetAffordable(bool affordable) {
  // A complete tier stays at full alpha whatever the gems.
  if (group) group->alpha = affordable || complete_ ? 1.f : kTooDearAlpha;
}

}  // namespace SnapOpen

/*
 * Fills, shows and hides the equip card and applies the hat it holds. Initialize has to come
 * first: it stores the item, and SetNewHat and SetCurrentHatText do nothing while that pointer is
 * null. A press on the button starts the closing slide and then equips from tween callbacks, so
 * with a lock to animate the hat changes a moment after the press.
 */
#include "hats/EquipHatMenu.h"

#include "app/MasterManager.h"
#include "app/UiSpace.h"
#include "hats/HatModels.h"
#include "hats/HatPopUp.h"
#include "lock/LockAnimator.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {
}

void EquipHatMenu::Init() {
  // Zero scale hides the rays and the icon until Open grows them.
  if (godraySpin) godraySpin->localScale = glm::vec3(0.f);
  if (equipMesh) equipMesh->localScale = glm::vec3(0.f);
  if (equipButton) equipButton->onClick.AddListener(this, &EquipHatMenu::EquipHat);
}

// Keeps a pointer to the item, not a copy, so the item must outlive its stay on the card.
void EquipHatMenu::Initialize(HatItem& hatItem) {
  currentItem = &hatItem;
  if (equipMesh) {
    // Counting down keeps the remaining indexes valid even if Destroy shortens the child list.
    for (std::size_t i = equipMesh->childCount(); i-- > 0;) equipMesh->GetChild(i).Destroy();
    HatModels::BuildIcon(hatItem, *equipMesh);
  }
  if (nameText) nameText->text = hatItem.displayName;
  if (rarityText) rarityText->text = std::string(ItemRarityName(hatItem.rarity));
  if (descriptionText) descriptionText->text = hatItem.description;
  // One spin of the rays however often the card is filled.
  if (godraySpin && !raySpin_.IsActive())
    raySpin_ = Tweens::LocalRotate(*godraySpin, {0.f, 0.f, 360.f}, kSpinSeconds, engine::RotateMode::FastBeyond360)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, engine::LoopType::Restart);
}

void EquipHatMenu::Open() {
  PopUpMenu::Open();
  if (hatPanel) {
    // Ends a slide left over from Close, whose completion would otherwise close the card that is
    // being reopened.
    Tweens::Kill(*hatPanel);
    hatPanel->localPosition.y = 0.f;
    hatPanel->rect.anchoredPosition.y = -UiSpace::CanvasHeight(*hatPanel);
    Tweens::AnchorPosY(*hatPanel, kPanelY, 0.3f).SetEase(Ease::OutBack);
  }
  if (godraySpin && !MasterManager::inInventory) Tweens::Scale(*godraySpin, kRayScale, 0.3f);
  if (equipMesh) {
    // Ends the shrink from Close, which would switch the icon off when done. If the spin stops
    // too, the IsActive check below starts a new one.
    Tweens::Kill(*equipMesh);
    equipMesh->SetActive(true);
    equipMesh->localScale = glm::vec3(0.f);
    Tweens::Scale(*equipMesh, kMeshScale, 0.3f).SetDelay(0.2f).SetEase(Ease::OutBack);
    if (!meshSpin_.IsActive())
      meshSpin_ = Tweens::LocalRotate(*equipMesh, {0.f, 360.f, 0.f}, kSpinSeconds, engine::RotateMode::LocalAxisAdd)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, engine::LoopType::Restart);
  }
}

void EquipHatMenu::Close() {
  if (!MasterManager::inInventory && prizeLockScreen) prizeLockScreen->DropOpenLock();
  if (godraySpin) Tweens::Scale(*godraySpin, 0.f, 0.2f).SetEase(Ease::OutBack);
  if (equipMesh) {
    engine::Node* mesh = equipMesh;
    Tweens::Scale(*mesh, 0.f, 0.2f).SetEase(Ease::InBack).OnComplete([mesh] { mesh->SetActive(false); });
  }
  // With no panel there is no slide to wait for, so the popup closes at once.
  if (!hatPanel) {
    PopUpMenu::Close();
    return;
  }
  // The popup itself closes when the slide ends, 0.1 + 0.3 = 0.4 s from now, so the card stays
  // visible while it leaves.
  Tweens::AnchorPosY(*hatPanel, -UiSpace::CanvasHeight(*hatPanel), 0.3f).SetDelay(0.1f).SetEase(Ease::InBack).OnComplete([this] {
    PopUpMenu::Close();
  });
}

void EquipHatMenu::EquipHat() {
  Close();
  if (playerCurrentLock && playerCurrentLock->lockParent) {
    engine::Node& lock = *playerCurrentLock->lockParent;
    // Read before any tween moves the lock, as all three targets derive from it. With s = 2000 it
    // shrinks to 1000 by 0.2 s, when the hat is swapped, swells to 2400 by 0.4 s and settles at
    // 2000 by 0.5 s.
    const float s = lock.localScale.x;
    Tweens::Scale(lock, 0.5f * s, 0.2f).SetEase(Ease::InBack).OnComplete([this] { SetNewHat(); });
    Tweens::Scale(lock, 1.2f * s, 0.2f).SetDelay(0.2f).SetEase(Ease::InOutQuad);
    Tweens::Scale(lock, s, 0.1f).SetDelay(0.4f).SetEase(Ease::InOutQuad);
  } else {
    SetNewHat();
  }
  if (MasterManager::inInventory && header) {
    // The text changes at 0.275 s, when the header has shrunk to nothing, and the second tween
    // then grows it back.
    Tweens::Scale(*header, 0.f, 0.125f).SetDelay(0.15f).SetEase(Ease::InBack).OnComplete([this] {
      SetCurrentHatText();
    });
    Tweens::Scale(*header, 1.f, 0.175f).SetDelay(0.275f).SetEase(Ease::OutBack);
  }
}

void EquipHatMenu::SetNewHat() {
  if (!currentItem) return;
  MasterManager::currentHat = currentItem;
  if (playerCurrentLock) playerCurrentLock->SetNewLockTop(currentItem, true);
  if (PlayerManager::instance) PlayerManager::instance->UpdatePlayerHat(currentItem->id);
}

void EquipHatMenu::SetCurrentHatText() {
  if (currentHatHeader && currentItem) currentHatHeader->text = kCurrentHatHeader + currentItem->displayName;
}

}  // namespace SnapOpen

/*
 * Runs the reveal of a new hat as a chain of timed steps. UnlockHat takes the modal hold, resets
 * leftover motion and fades in a fresh prize lock; a click on the open button runs ActuallyUnlock,
 * which triggers that lock, sends the body down and schedules PopUpNewHatCard. DropOpenLock ends
 * in Close, which releases the hold and clears the purchase flag. The steps share itemToUnlock and
 * unlockAnimator, both set by UnlockHat, so it must come first.
 */
#include "hats/HatPopUp.h"

#include "app/MasterManager.h"
#include "hats/EquipHatMenu.h"
#include "lock/BuyHatPrompt.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {

constexpr int kScreenHeight = static_cast<int>(engine::Canvas::kReferenceSize.y);
constexpr float kPushedAsideX = 1020.f;

void Play(const char* sound) {
  if (SoundManager::instance) SoundManager::instance->PlaySound(sound, SoundManager::kEffectsGroup, 1.f, false, 1.f);
}

}  // namespace

void HatPopUp::Awake() {
  if (openButton) openButton->onClick.AddListener(this, &HatPopUp::ActuallyUnlock);
}

void HatPopUp::UnlockHat(int hatType, HatItem* hatItem) {
  engine::Engine::current().modalPanels().Hold(*this);
  if (openButton) openButton->node().SetActive(true);
  unlockAnimator = nullptr;
  if (lockParent && !unlockLocks.empty()) {
    // The current lock is kept as child 0: the old one is destroyed there, and the new one is
    // moved to index 0 below so that the next UnlockHat finds it.
    if (lockParent->childCount() > 0) lockParent->GetChild(0).Destroy();
    // With three templates a hatType of 1 picks the second, while 5 or -1 falls back to 0, which
    // exists because the list was checked to be non-empty.
    const auto type = hatType >= 0 && static_cast<std::size_t>(hatType) < unlockLocks.size()
                          ? static_cast<std::size_t>(hatType)
                          : 0;
    engine::Node& lock = unlockLocks[type](*lockParent);
    lock.SetSiblingIndex(0);
    unlockAnimator = lock.GetComponentInChildren<engine::Animator>();
  }
  if (canvasGroup) {
    Tweens::Kill(*canvasGroup);
    canvasGroup->alpha = 0.f;
  }
  if (continueButton) {
    Tweens::Kill(*continueButton);
    continueButton->localScale = glm::vec3(0.f);
  }
  if (parentObj) {
    Tweens::Kill(*parentObj);
    parentObj->rect.anchoredPosition = {0.f, -200.f};
    if (inMenuScene) parentObj->localScale = glm::vec3(kMenuBodyScale);
  }
  if (canvasGroup) Tweens::Fade(*canvasGroup, 1.f, 0.3f);
  if (continueButton)
    Tweens::Scale(*continueButton, inMenuScene ? 0.9f : 1.f, 0.3f).SetDelay(0.3f);
  // Kept as a plain pointer and read again after the tap and the card delay, so the hat must
  // outlive that wait.
  itemToUnlock = hatItem;
}

void HatPopUp::ActuallyUnlock() {
  if (openButton) openButton->node().SetActive(false);
  if (continueButton) Tweens::Scale(*continueButton, 0.f, 0.3f);
  if (unlockAnimator) unlockAnimator->SetTrigger(kUnlockTrigger);
  Play("rewardOpen");
  Play("rewardOpen2");
  if (parentObj) Tweens::AnchorPosY(*parentObj, DropY(kScreenHeight), 0.5f).SetDelay(kOpenSeconds).SetEase(Ease::InBack);
  Invoke("PopUpNewHatCard", kCardDelay, [this] { PopUpNewHatCard(); });
}

void HatPopUp::PopUpNewHatCard() {
  // Without a card to show, the reveal ends here rather than waiting for it.
  if (!equipHatCard || !itemToUnlock) return DropOpenLock();
  equipHatCard->Open();
  equipHatCard->Initialize(*itemToUnlock);
  engine::Node& card = equipHatCard->node();
  card.rect.anchorMin = {0.f, 0.f};
  card.rect.anchorMax = {1.f, 1.f};
  card.rect.pivot = {0.5f, 0.5f};
  card.localPosition = glm::vec3(0.f);
  card.rect.anchoredPosition = {0.f, 0.f};
  card.rect.sizeDelta = {0.f, 0.f};
  card.localScale = glm::vec3(inMenuScene ? 1.f : 1.3f);
}

void HatPopUp::DropOpenLock() {
  // With no body there is no tween whose completion could call Close, so it is called directly;
  // otherwise the modal hold would stay taken.
  if (!parentObj) {
    Close();
    return;
  }
  // ActuallyUnlock has already sent the body to this same Y, so after a full opening this tween
  // hardly moves it and mostly acts as a 0.75 s wait (0.25 delay plus 0.5) before Close.
  Tweens::AnchorPosY(*parentObj, DropY(kScreenHeight), 0.5f).SetDelay(0.25f).SetEase(Ease::InBack).OnComplete([this] {
    Close();
  });
}

void HatPopUp::Close() {
  engine::Engine::current().modalPanels().Release(*this);
  node().SetActive(false);
  if (canvasGroup) Tweens::Fade(*canvasGroup, 0.f, 0.3f);
  MasterManager::isBuyingNewHat = false;
  if (!buyHatPopUp || !PlayerManager::instance || PlayerManager::CanAffordRandomHat()) return;
  // The game's prompt knows its own way off the screen.
  if (auto* prompt = buyHatPopUp->GetComponent<BuyHatPrompt>())
    prompt->SlideAway();
  else
    Tweens::AnchorPosX(*buyHatPopUp, kPushedAsideX, 0.2f).SetEase(Ease::InBack);
}

}  // namespace SnapOpen

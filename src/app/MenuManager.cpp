/*
 * Switches the menu's interface and its world objects on and off together, with the header and
 * music to match. ShowMenu(true) acts at once, while ShowMenu(false) starts a delayed fade whose
 * completion switches the content off. The tween handle hide_ is kept so that a later call can
 * cancel a fade still under way.
 */
#include "app/MenuManager.h"

#include "app/MasterManager.h"
#include "app/MenuUI.h"
#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "lock/GradientBackground.h"
#include "lock/LockAnimator.h"
#include "platform/core/Node.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

void MenuManager::Awake() {
  instance = this;
  SetContentActive(false);
  if (parentGroup) parentGroup->alpha = 0.f;
}

void MenuManager::OnDestroy() {
  // The completion callback captures this, so the fade must not outlive the component.
  hide_.Kill();
  if (instance == this) instance = nullptr;
}

void MenuManager::Initialize() {
  if (PopupManager::instance) PopupManager::instance->Initialize();
  if (PlayerManager::instance) PlayerManager::instance->CheckDate();
  if (menuInfo) menuInfo->Initialize();
}

void MenuManager::ShowMenu(bool show) {
  // A hide still fading out must not blank the menu just shown again.
  hide_.Kill();
  if (show) {
    SetContentActive(true);
    // Its particles grow in the first time; the same system again changes nothing.
    if (background) background->ChangeParticle(0);
    WearCurrentHat();
    parentGroup->alpha = 1.f;
    mainMenuCanvas->SetEnabled(true);
    if (menuInfo) menuInfo->UpdateMenu();
  } else {
    // The content goes inactive after 0.5 + 0.5 = 1 s, about as long as StartGameRoutine waits
    // before it loads the game scene.
    hide_ = engine::Tweens::Fade(*parentGroup, 0.f, kHideSeconds)
                .SetDelay(kHideDelay)
                .SetLink(*this)
                .OnComplete([this] { SetContentActive(false); });
  }
  if (SoundManager* sound = SoundManager::instance) {
    sound->StopSound(show ? "bgGameMusic" : "bgMenuMusic");
    sound->PlaySound(show ? "bgMenuMusic" : "bgGameMusic", SoundManager::kMusicGroup, 1.f, true, 1.f);
  }
}

void MenuManager::SetContentActive(bool active) {
  if (scroll) scroll->SetActive(active);
  if (menuLockRoot) menuLockRoot->SetActive(active);
  if (background) background->node().SetActive(active);
}

void MenuManager::WearCurrentHat() {
  if (!menuLock) return;
  // The profile names the worn hat; a game's lock also records it as it puts it on.
  HatItem* hat = MasterManager::currentHat;
  if (PlayerManager::instance && menuInfo && menuInfo->hatDatabase)
    hat = &menuInfo->hatDatabase->GetHatItem(PlayerManager::instance->currentHat);
  // A hat already on the lock is skipped, so showing the menu again does not set the lock up anew.
  if (hat && hat != menuLock->lastHat) menuLock->Initialize(hat, GameMode::Classic);
}

void MenuManager::SetHeader(bool isMenu, bool isMultiplayer) {
  starCounter->SetActive(isMenu || !isMultiplayer);
  settingsButton->SetActive(!isMultiplayer);
  // The parent follows isMultiplayer alone. SetHeader(false, false) shows the stars in a solo
  // game; (true, true) would activate the counter but deactivate its parent.
  if (engine::Node* counters = starCounter->parent()) counters->SetActive(!isMultiplayer);
}

}  // namespace SnapOpen

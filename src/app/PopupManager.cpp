/*
 * Gives the rest of the game one place to ask for a popup, through the static instance set in
 * Awake. Most requests just pass to the popup concerned and do nothing if the scene has not set
 * it. The scene-change cover is handled here: its state is the canvas being enabled, the running
 * tween and the "_Alpha" of a private material, and Covered reads all three.
 */
#include "app/PopupManager.h"

#include <spdlog/spdlog.h>

#include "app/ErrorPopup.h"
#include "app/PauseMenu.h"
#include "app/ProfileMenu.h"
#include "hats/BuyLockMenu.h"
#include "hats/HatPopUp.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "platform/core/Node.h"
#include "app/WarpTextParent.h"
#include "player/PlayerManager.h"
#include "rewards/CalendarMenu.h"
#include "platform/render/Canvas.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

void PopupManager::Awake() {
  instance = this;
  // A copy of its own, so the transition's changes touch this image alone.
  if (transitionImage) {
    // An image without a material gets a default one, so the wipe has something to write to.
    transitionMaterial = transitionImage->material ? std::make_shared<engine::Material>(*transitionImage->material)
                                                   : std::make_shared<engine::Material>();
    transitionImage->material = transitionMaterial;
  }
  if (transitionCanvas) transitionCanvas->SetEnabled(false);
}

void PopupManager::OnDestroy() {
  // A newer manager may already have taken the place; it must not be cleared by the old one.
  if (instance == this) instance = nullptr;
}

void PopupManager::Initialize() {
  if (lobbyMenu) lobbyMenu->Initialize();
}

void PopupManager::ShowError(Failure failure, std::string_view detail) {
  if (detail.empty())
    spdlog::warn("{}", FailureName(failure));
  else
    spdlog::warn("{}: {}", FailureName(failure), detail);
  if (errorPopup) errorPopup->Enqueue(std::string(FailureSentence(failure)));
}

void PopupManager::ShowPause() {
  if (pauseMenu) pauseMenu->Open();
}

void PopupManager::ShowCalendar() {
  if (calendarMenu) calendarMenu->Open();
}

void PopupManager::ShowNameMenu() {
  if (nameMenu) nameMenu->Open();
}

void PopupManager::ShowLobby() {
  const PlayerManager* player = PlayerManager::instance;
  // A name not yet known counts like an empty one. The request for the lobby is not remembered, so
  // it has to be made again after the name is entered.
  if (!player || !player->playerName || player->playerName->empty()) {
    ShowNameMenu();
  } else if (lobbyMenu) {
    lobbyMenu->Open();
  }
}

void PopupManager::UnlockHat(int hatType, HatItem* hat) {
  if (!hatPopUp) return;
  hatPopUp->node().SetActive(true);
  hatPopUp->UnlockHat(hatType, hat);
}

void PopupManager::ShowBuyLock(const std::string& hatId, const std::string& title, int price, int lockNum) {
  if (!buyLockMenu) return;
  buyLockMenu->Open();
  buyLockMenu->ShowHat(hatId, title, price, lockNum);
}

void PopupManager::ShowNameError(const std::string& s) {
  if (profileErrorMessage) profileErrorMessage->text = s;
}

// True only at rest between the halves: a finished cover leaves "_Alpha" at 0.5, a finished
// uncover at 1, and a running wipe never counts. The comparison is exact, so a cover must end on
// kCovered itself.
bool PopupManager::Covered() const {
  return transitionCanvas && transitionCanvas->enabled() && !transition_.IsPlaying() && transitionMaterial &&
         transitionMaterial->GetFloat("_Alpha", 0.f) == kCovered;
}

void PopupManager::ShowTransition(bool show, std::function<void()> callback, const std::string& text) {
  if (!text.empty() && transitionText) transitionText->UpdateText(text);
  if (show && Covered()) {
    // The callback runs inside this call here, not half a second later, so callers must be ready
    // for both.
    if (callback) callback();
    return;
  }
  if (show && transitionCanvas) transitionCanvas->SetEnabled(true);
  // One wipe at a time: an uncover left running would hide the cover that follows it.
  transition_.Kill();
  // The tween holds its own reference to the material, so its setter does not reach through this
  // object.
  engine::MaterialRef material = transitionMaterial;
  // Each half starts from its fixed value, not from where a killed wipe stopped: cover 0 to 0.5,
  // uncover 0.5 to 1.
  transition_ = engine::Tweens::Float(show ? 0.f : kCovered, show ? kCovered : 1.f, kTransitionSeconds,
                                      [material](float value) {
                                        if (material) material->SetFloat("_Alpha", value);
                                      })
                    .SetLink(*this)
                    .OnComplete([this, show, callback = std::move(callback)] {
                      // The canvas goes before the callback, which therefore already finds the
                      // screen free.
                      if (!show && transitionCanvas) transitionCanvas->SetEnabled(false);
                      if (callback) callback();
                    });
}

void PopupManager::CoverAtOnce(const std::string& text) {
  // A wipe still running would overwrite the covered value set below.
  transition_.Kill();
  if (!text.empty() && transitionText) transitionText->UpdateText(text);
  if (transitionCanvas) transitionCanvas->SetEnabled(true);
  if (transitionMaterial) transitionMaterial->SetFloat("_Alpha", kCovered);
}

}  // namespace SnapOpen

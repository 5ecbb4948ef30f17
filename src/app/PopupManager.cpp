#include "app/PopupManager.h"

#include <spdlog/spdlog.h>

#include "app/ErrorPopup.h"
#include "app/ProfileMenu.h"
#include "player/PlayerManager.h"
#include "platform/render/Canvas.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

void PopupManager::Awake() {
  instance = this;
  // A copy of its own, so the transition's changes touch this image alone.
  if (transitionImage) {
    transitionMaterial = transitionImage->material ? std::make_shared<engine::Material>(*transitionImage->material)
                                                   : std::make_shared<engine::Material>();
    transitionImage->material = transitionMaterial;
  }
  if (transitionCanvas) transitionCanvas->SetEnabled(false);
}

void PopupManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PopupManager::ShowError(const std::string& error) {
  spdlog::warn("{}", error);
  if (errorPopup) errorPopup->Enqueue(error);
}

void PopupManager::ShowNameMenu() {
  if (nameMenu) nameMenu->Open();
}

void PopupManager::ShowLobby() {
  const PlayerManager* player = PlayerManager::instance;
  if (!player || !player->playerName || player->playerName->empty()) {
    ShowNameMenu();
  } else if (lobbyMenu) {
    lobbyMenu->Open();
  }
}

void PopupManager::ShowNameError(const std::string& s) {
  if (profileErrorMessage) profileErrorMessage->text = s;
}

void PopupManager::ShowTransition(bool show, std::function<void()> callback, const std::string& text) {
  if (show && transitionCanvas) transitionCanvas->SetEnabled(true);
  if (!text.empty() && transitionText) transitionText->text = text;
  engine::MaterialRef material = transitionMaterial;
  engine::Tweens::Float(show ? 0.f : kCovered, show ? kCovered : 1.f, kTransitionSeconds,
                        [material](float value) {
                          if (material) material->SetFloat("_Alpha", value);
                        })
      .SetLink(*this)
      .OnComplete([this, show, callback = std::move(callback)] {
        if (!show && transitionCanvas) transitionCanvas->SetEnabled(false);
        if (callback) callback();
      });
}

}  // namespace SnapOpen

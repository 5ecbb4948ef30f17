/*
 * Polls the connection state each frame and makes the badge follow it, so no event has to announce
 * a lost or regained login. Shown is the gate for both Update and Retry: once it returns true,
 * PlayerManager::instance is known to be set and is used without another check.
 */
#include "app/OfflineBadge.h"

#include <cmath>

#include "app/MasterManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/text/Text.h"
#include "player/BackendMethods.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

bool OfflineBadge::Shown() {
  // Played with --offline there is no server to be out of reach of.
  return PlayerManager::instance && PlayerManager::status == ConnectionStatus::Offline && BackendMethods::HasBackend();
}

void OfflineBadge::Awake() {
  if (button) button->onClick.AddListener(this, &OfflineBadge::Retry);
  // Hides the child, not this node, so Update keeps running and can show it again.
  if (badge) badge->SetActive(false);
}

void OfflineBadge::Retry() {
  if (!Shown()) return;
  if (MasterManager::instance)
    MasterManager::instance->RetryConnection();
  else
    PlayerManager::instance->TryConnect();
}

void OfflineBadge::Update(float) {
  if (!badge) return;
  const bool shown = Shown();
  if (badge->activeSelf() != shown) badge->SetActive(shown);
  if (!shown) return;
  const bool retrying = PlayerManager::instance->loading();
  if (label) {
    const char* text = retrying ? kConnectingText : kOfflineText;
    if (label->text != text) label->text = text;
  }
  // A slow breath while a login runs, still otherwise.
  pulse_ = retrying ? pulse_ + engine::Engine::current().time().unscaledDeltaTime : 0.f;
  // Scale swings between 0.94 and 1.06, about once a second; at pulse_ 0 it is exactly 1.
  const float scale = 1.f + .06f * std::sin(pulse_ * 6.f);
  badge->localScale = {scale, scale, 1.f};
}

}  // namespace SnapOpen

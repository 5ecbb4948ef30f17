/*
 * Hooks two log-only handlers to MenuManager's static lobby events in Awake and unhooks the same
 * pair in OnDestroy.
 */
#include "app/MenuVisualEvents.h"

#include <spdlog/spdlog.h>

#include "app/MenuManager.h"

namespace SnapOpen {

void MenuVisualEvents::Awake() {
  MenuManager::OpenLobbyEvent.AddListener(this, &MenuVisualEvents::OpenLobby);
  MenuManager::ExitLobbyEvent.AddListener(this, &MenuVisualEvents::ExitLobby);
}

// The events are static and outlast this component, so a listener left behind would point at a
// destroyed object.
void MenuVisualEvents::OnDestroy() {
  MenuManager::OpenLobbyEvent.RemoveListener(this, &MenuVisualEvents::OpenLobby);
  MenuManager::ExitLobbyEvent.RemoveListener(this, &MenuVisualEvents::ExitLobby);
}

void MenuVisualEvents::OpenLobby() { spdlog::debug("Open Lobby Visual Event"); }
void MenuVisualEvents::ExitLobby() { spdlog::debug("Open Lobby Visual Event"); }

}  // namespace SnapOpen

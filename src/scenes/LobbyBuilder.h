// Builds the multiplayer lobby popup on a canvas of its own: the dim over the whole
// window, the card that slides in with the heading, the player count, two rows of five
// bubbles with a small lock each, the countdown line, the send-off text and the leave
// button, and hands it to the popup manager. Canvas units (1080 × 1920, y up).
#pragma once

#include <vector>

namespace SnapOpen {

namespace engine {
class Scene;
}

class MultiplayerLobbyMenu;
class PopupManager;
struct LockPalette;

MultiplayerLobbyMenu& BuildLobbyMenu(engine::Scene& scene, PopupManager& manager, std::vector<LockPalette> palettes);

}  // namespace SnapOpen

// The menu's multiplayer panel: a "BATTLE" button on the menu that opens a card over
// it with the find-match button, the switch between the leaderboard around the player
// and the top ten, and the rows of the chosen list. Canvas units (1080 × 1920, y up).
#pragma once

#include <glm/vec2.hpp>

namespace SnapOpen {

namespace engine {
class Node;
}

class MultiplayerMenu;

// Builds under `menu` (the menu's animated root, so it hides with the menu); the
// button goes at `openButtonPosition` from the centre, the card over everything built
// before it.
MultiplayerMenu& BuildMultiplayerMenu(engine::Node& menu, glm::vec2 openButtonPosition);

}  // namespace SnapOpen

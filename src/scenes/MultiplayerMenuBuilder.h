// The menu's multiplayer panel: a card, opened by the menu's "BATTLE" button, with the find-match button, the switch between the leaderboard around the player
// and the top ten, and the rows of the chosen list. Canvas units (1080 × 1920, y up).
#pragma once

namespace SnapOpen {

namespace engine {
class Node;
}

class BubbleButton;
class MultiplayerMenu;

// Builds under `menu` (the menu's animated root, so it hides with the menu), the card
// over everything built before it; `openButton` opens it.
MultiplayerMenu& BuildMultiplayerMenu(engine::Node& menu, BubbleButton& openButton);

}  // namespace SnapOpen

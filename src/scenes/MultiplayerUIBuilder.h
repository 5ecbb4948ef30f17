// The results screen of a match in the game scene: the payout panel (the placing, its
// leaderboard points, the gem count and its buttons) and the match table, each on a
// canvas of its own over the game's screens, hidden until a match shows them.
#pragma once

namespace SnapOpen {

namespace engine {
class Scene;
}

class MultiplayerUI;

MultiplayerUI& BuildMultiplayerUI(engine::Scene& scene);

}  // namespace SnapOpen

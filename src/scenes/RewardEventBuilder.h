// Builds the nine-lock reward event into the game scene: the dimming veil, the rays, the
// picks label, nine prize locks in a row of three and the video and close buttons, on a
// canvas above the game's overlay. The buttons are bound here.
#pragma once

namespace SnapOpen {

namespace engine {
class Scene;
}

class InGameUI;
class NineLockRewardManager;

inline constexpr int kRewardCanvasOrder = 30;

NineLockRewardManager& BuildRewardEvent(engine::Scene& scene, InGameUI& gameCanvas);

}  // namespace SnapOpen

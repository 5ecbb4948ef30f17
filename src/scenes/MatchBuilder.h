// Builds the ten-lock match of the game scene: the two rows of opponents around the
// player's lock (in canvas units, through a holder scaled to the match camera), the
// opponent template, the countdown and the player's placing.
#pragma once

#include "platform/anim/AnimationCurve.h"

namespace SnapOpen {

namespace engine {
class Node;
class Scene;
}  // namespace engine

class HatDatabase;
class InGameUI;
class Lock;
class MultiplayerLock;
class MultiplayerMatch;

// One opponent under `holder`: children 0 body, 5 name plate, 6 placing label.
MultiplayerLock& BuildOpponentLock(engine::Node& holder);

MultiplayerMatch& BuildMatch(engine::Scene& scene, Lock& playerLock, InGameUI& ui, HatDatabase* hats);

}  // namespace SnapOpen

// The game scene (build index 1): camera, background, the player's lock ("Local Lock"),
// the match around it and the game controller.
#pragma once

#include <memory>

#include "lock/GameMode.h"

namespace SnapOpen {

namespace engine {
class Scene;
}

class HatDatabase;
class Theme;

inline constexpr int kGameSceneIndex = 1;

// The values the scene starts a game with when it is opened on its own.
struct GameSceneSettings {
  GameMode mode = GameMode::Classic;
  int level = 1;
  std::shared_ptr<HatDatabase> hats;  // the shared catalogue
  std::shared_ptr<const Theme> theme;
};

void BuildGameScene(engine::Scene& scene, const GameSceneSettings& settings);

}  // namespace SnapOpen

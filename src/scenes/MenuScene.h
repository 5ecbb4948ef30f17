// The menu scene (build index 0): loaded for the whole run, it holds the application-wide
// components; the game scene is loaded on top of it.
#pragma once

#include <vector>

#include "services/SoundManager.h"

namespace SnapOpen {

namespace engine {
class Scene;
}

inline constexpr int kMenuSceneIndex = 0;

struct MenuSceneSettings {
  std::vector<SoundManager::SoundClip> clips;  // synthesised once at start-up
};

void BuildMenuScene(engine::Scene& scene, MenuSceneSettings settings);

}  // namespace SnapOpen

// The menu scene (build index 0): loaded for the whole run, it holds the application-wide
// components; the game scene is loaded on top of it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "lock/GameMode.h"

#include "services/SoundManager.h"

namespace SnapOpen {

namespace engine {
class Scene;
}

inline constexpr int kMenuSceneIndex = 0;

class HatDatabase;

struct MenuSceneSettings {
  std::vector<SoundManager::SoundClip> clips;  // synthesised once at start-up
  std::shared_ptr<HatDatabase> hats;           // the shared catalogue
  // A mode and level asked for on the command line, in place of the last-played mode.
  std::optional<GameMode> startMode;
  std::optional<int> startLevel;
  // The local day the daily calendar takes for today (the command line's --today).
  std::optional<std::chrono::local_days> today;
  std::filesystem::path dataDir;  // where share pictures are saved
};

void BuildMenuScene(engine::Scene& scene, MenuSceneSettings settings);

}  // namespace SnapOpen

// The tutorial overlay of the menu scene, over the popups and hat screens, with the two
// tours read from assets/tutorials.json. A file that cannot be read leaves both tours
// empty and its error for the player to see; the game runs on.
#pragma once

#include <filesystem>

namespace SnapOpen {

namespace engine {
class Scene;
}

class TutorialMenu;

inline constexpr int kTutorialCanvasOrder = 56;

TutorialMenu& BuildTutorialMenu(engine::Scene& scene, const std::filesystem::path& assetsDir);

}  // namespace SnapOpen

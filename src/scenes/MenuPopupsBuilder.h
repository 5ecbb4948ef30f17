// Builds the menu scene's pause menu and daily calendar, each on a popup canvas of its
// own, and hands them to the popup manager. Canvas units (1080 × 1920, y up).
#pragma once

#include <string>

namespace SnapOpen {

namespace engine {
class Scene;
}

class CalendarMenu;
class HatDatabase;
class PauseMenu;
class PopupManager;
struct GameSettings;

PauseMenu& BuildPauseMenu(engine::Scene& scene, PopupManager& manager, const GameSettings& links);
CalendarMenu& BuildCalendarMenu(engine::Scene& scene, PopupManager& manager, HatDatabase* hats);

}  // namespace SnapOpen

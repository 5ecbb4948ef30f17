// Builds the main menu into the menu scene: its backdrop (the game's first band, gradient
// and particles), the header canvas with the star and gem counters and the settings
// button, the menu canvas with the logo, the row of round icon buttons under the lock
// (the free video, the random hat, the inventory, the pass), the mode cards and the
// footer, and the menu lock wearing the current hat, seen through the menu's own camera.
// Canvas units (1080 × 1920, y up).
#pragma once

namespace SnapOpen {

namespace engine {
class Node;
class Scene;
class Text;
}  // namespace engine

class BubbleButton;
class HatDatabase;
class MenuManager;
class MenuUI;

// What the rest of the scene wires to: the fly-in aims at the counters, the profile
// writes the counter texts, the pause menu hangs off the settings button, the name
// button opens the name entry, and the way into a game pops the lock away.
struct MainMenuParts {
  MenuManager& manager;
  MenuUI& menuUI;
  engine::Node& starCounter;  // the star icon
  engine::Node& gemCounter;   // the gem icon
  engine::Text& starText;
  engine::Text& gemText;
  BubbleButton& settingsButton;
  BubbleButton& nameButton;  // opens the name entry
  engine::Node& lockObject;  // the menu lock's own scale
  BubbleButton& hatsButton;  // opens the hat inventory
  BubbleButton& passButton;  // opens the battle pass
};

MainMenuParts BuildMainMenu(engine::Scene& scene, HatDatabase* hats);

}  // namespace SnapOpen

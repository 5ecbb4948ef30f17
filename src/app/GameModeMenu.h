// The menu's single-player mode buttons, indexed by GameMode number. Each starts a game
// of its mode, except Sequence, which cannot be played yet and has no handler. Each
// shows its mode's level counter (Endless its best, once there is one), and the mode
// played last wears a marker: the button's second child, whose first child is the
// marker's text.
#pragma once

#include <string>
#include <vector>

#include "lock/GameMode.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
}

class MenuInfoBubble;

class GameModeMenu : public engine::Component {
 public:
  std::vector<engine::Button*> menuButtons;
  std::vector<MenuInfoBubble*> menuInfoBubbles;

  static constexpr const char* kNoBestYet = "NEW";

  void UpdateMenuButtons();
  // "LEVEL 3"; for Endless "TOP 12", or kNoBestYet before any run has set a best.
  static std::string LevelLabel(GameMode mode, int level);

 protected:
  void Awake() override;
};

}  // namespace SnapOpen

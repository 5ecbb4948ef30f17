// The menu's single-player mode buttons, indexed by GameMode number. Each starts a game
// of its mode, except Sequence, which has no handler. Each shows its mode's level
// counter, and the mode played last wears a marker: the button's second child, whose
// first child is the marker's text.
#pragma once

#include <vector>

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

  void UpdateMenuButtons();

 protected:
  void Awake() override;
};

}  // namespace SnapOpen

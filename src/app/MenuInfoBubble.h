// The label of a mode button: the mode's name and its level counter, which take one
// colour together.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Text;
}

class MenuInfoBubble : public engine::Component {
 public:
  engine::Text* titleText = nullptr;
  engine::Text* levelText = nullptr;

  void UpdateText(const std::string& title, const std::string& level, engine::Color textColor);
  // Locked: the level text, centred and unspaced, names what unlocks the mode.
  // Unlocked: spaced out and right-aligned, ready for the counter.
  void LockLevel(bool locked, int mode, int prevMode);
};

}  // namespace SnapOpen

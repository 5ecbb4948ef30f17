/*
 * Fills in a mode button's label; LockLevel sets the layout and UpdateText the strings and colour.
 */
#include "app/MenuInfoBubble.h"

#include <spdlog/fmt/fmt.h>

#include "lock/GameMode.h"
#include "platform/render/text/Text.h"

namespace SnapOpen {

void MenuInfoBubble::UpdateText(const std::string& title, const std::string& level, engine::Color textColor) {
  titleText->text = title;
  levelText->text = level;
  titleText->color = textColor;
  levelText->color = textColor;
}

void MenuInfoBubble::LockLevel(bool locked, int mode, int prevMode) {
  titleText->text = ModeLabel(static_cast<GameMode>(mode));
  levelText->characterSpacing = locked ? 0.f : 10.f;
  levelText->horizontalAlignment =
      locked ? engine::HorizontalAlignment::Center : engine::HorizontalAlignment::Right;
  levelText->verticalAlignment = engine::VerticalAlignment::Middle;
  // Written for an unlocked mode too, so UpdateText has to follow LockLevel for the counter to
  // replace this sentence. UpdateText leaves spacing and alignment alone.
  levelText->text = fmt::format("<size=45>Complete 5 {0} Levels", GameModeName(static_cast<GameMode>(prevMode)));
}

}  // namespace SnapOpen

/*
 * Ties the playable mode buttons to MasterManager::StartGame and keeps their labels in step with
 * the player's progress. A button's position in menuButtons is its GameMode number and also its
 * index into menuInfoBubbles and the saved levels, so the lists must keep the enum's order. Awake
 * attaches the press handlers; UpdateMenuButtons only redraws and can be called again whenever
 * levels or the last played mode change.
 */
#include "app/GameModeMenu.h"

#include <spdlog/spdlog.h>

#include <spdlog/fmt/fmt.h>

#include "app/MasterManager.h"
#include "app/MenuInfoBubble.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

void GameModeMenu::Awake() {
  for (int i = 0; i < static_cast<int>(menuButtons.size()); ++i) {
    if (!IsPlayable(static_cast<GameMode>(i))) continue;
    menuButtons[i]->onClick.AddListener([i] {
      if (MasterManager::instance) MasterManager::instance->StartGame(i, false);
    });
  }
}

std::string GameModeMenu::LevelLabel(GameMode mode, int level) {
  if (mode != GameMode::Endless) return fmt::format("LEVEL {}", level);
  // A best of 1 is where every profile starts: there is no best until a run beats it.
  return level > 1 ? fmt::format("TOP {}", level) : std::string(kNoBestYet);
}

void GameModeMenu::UpdateMenuButtons() {
  // The playable mode before the current one, handed to LockLevel. Skipped modes leave it alone,
  // and the first button gets Classic.
  int prev = static_cast<int>(GameMode::Classic);
  for (int i = 0; i < static_cast<int>(menuButtons.size()); ++i) {
    if (!IsPlayable(static_cast<GameMode>(i))) continue;
    // Without a player manager the level counts as 1, so Endless reads "NEW".
    const int level = PlayerManager::instance ? PlayerManager::instance->currentLevels.values[i] : 1;
    const std::string_view name = GameModeName(static_cast<GameMode>(i));
    spdlog::debug("???: {}", name);
    spdlog::debug("MASTER: {}", GameModeName(MasterManager::gameMode));

    MenuInfoBubble& bubble = *menuInfoBubbles[i];
    bubble.LockLevel(false, i, prev);
    const auto mode = static_cast<GameMode>(i);
    bubble.UpdateText(ModeLabel(mode), LevelLabel(mode, level), engine::Color{});
    menuButtons[i]->interactable = true;

    engine::Node& marker = menuButtons[i]->node().GetChild(1);
    if (i == static_cast<int>(MasterManager::gameMode)) {
      marker.SetActive(true);
      const bool firstLevel = i == static_cast<int>(GameMode::Classic) && level == 1;
      marker.GetChild(0).GetComponent<engine::Text>()->text = firstLevel ? "START HERE" : "LAST PLAYED";
    } else {
      marker.SetActive(false);
    }
    prev = i;
  }
}

}  // namespace SnapOpen

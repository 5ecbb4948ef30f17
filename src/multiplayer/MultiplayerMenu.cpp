/*
 * Drives the menu's multiplayer panel. Opening it while connected calls Initialize, which requests
 * both leaderboards; the answers are stored in two lists, and UpdateLeaderboard rebuilds the rows
 * from the list that aroundPlayer selects. Switching lists therefore needs no new request.
 */
#include "multiplayer/MultiplayerMenu.h"

#include <string>

#include "app/MenuInfoBubble.h"
#include "app/PopupManager.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/tween/Tweens.h"
#include "player/BackendMethods.h"
#include "player/PlayerManager.h"
#include "player/ShownName.h"

namespace SnapOpen {

namespace {

bool Offline() { return PlayerManager::status == ConnectionStatus::Offline; }

}  // namespace

void MultiplayerMenu::Awake() {
  if (findMatchButton) {
    findMatchButton->onClick.AddListener([this] { FindMatch(); });
    // Stays off until Initialize runs with the backend not offline, so no lobby can be opened from
    // here before that.
    findMatchButton->interactable = false;
  }
  if (youLeaderButton) youLeaderButton->onClick.AddListener([this] { UpdateLeaderboard(true); });
  if (topLeaderButton) topLeaderButton->onClick.AddListener([this] { UpdateLeaderboard(false); });
  if (openButton) openButton->onClick.AddListener([this] { Show(true); });
  if (closeButton) closeButton->onClick.AddListener([this] { Show(false); });
  if (panel) panel->SetActive(false);
}

void MultiplayerMenu::FindMatch() {
  if (PopupManager::instance) PopupManager::instance->ShowLobby();
}

void MultiplayerMenu::Initialize() {
  if (Offline()) return;
  if (findMatchButton) findMatchButton->interactable = true;
  // The answers can arrive after this menu is gone. The token is tested before a member is
  // touched, as the captured this would then be dangling.
  const auto alive = lifetimeToken();
  BackendMethods::GetLeaderboard([this, alive](const std::vector<engine::LeaderboardEntry>& entries) {
    if (alive.expired()) return;
    topLeaderboard = entries;
    // Shown at once when the player is already looking at it.
    if (!aroundPlayer) UpdateLeaderboard(false);
  });
  BackendMethods::GetLeaderboardAroundPlayer([this, alive](const std::vector<engine::LeaderboardEntry>& entries) {
    if (alive.expired()) return;
    youLeaderboard = entries;
    // A late answer never takes the player off the top list they switched to.
    if (aroundPlayer) UpdateLeaderboard(true);
  });
}

void MultiplayerMenu::UpdateLeaderboard(bool showAroundPlayer) {
  // The highlight slides when the choice changes; a refresh of the same list after a late answer
  // leaves it where it is.
  if (showAroundPlayer != aroundPlayer && leaderButtonBG) {
    const engine::Button* chosen = showAroundPlayer ? youLeaderButton : topLeaderButton;
    if (chosen)
      engine::Tweens::AnchorPos(*leaderButtonBG, chosen->node().rect.anchoredPosition, kSwitchSeconds)
          .SetEase(engine::Ease::OutBack);
  }
  aroundPlayer = showAroundPlayer;
  if (!leaderScrollHolder) return;
  for (std::size_t i = 0; i < leaderScrollHolder->childCount(); ++i) leaderScrollHolder->GetChild(i).Destroy();
  // Offline, the old rows are already cleared and the list stays empty.
  if (Offline() || !leaderScrollObj) return;
  const std::string playerName =
      PlayerManager::instance ? PlayerManager::instance->playerName.value_or("") : std::string();
  for (const engine::LeaderboardEntry& entry : aroundPlayer ? youLeaderboard : topLeaderboard) {
    const std::string name = entry.displayName.value_or("");
    // Compares the raw names, before ShownName changes them for display. An empty player name
    // matches no row, otherwise nameless entries would be highlighted.
    const bool own = !playerName.empty() && name == playerName;
    // Positions count from 0, so the entry at position 0 is shown as "1.".
    leaderScrollObj(*leaderScrollHolder)
        .UpdateText(std::to_string(entry.position + 1) + ". " + ShownName::Of(name, entry.playerId), std::to_string(entry.value),
                    own ? kPlayerRowColor : kRowColor);
  }
}

void MultiplayerMenu::Show(bool show) {
  // Loaded afresh at every opening: the points a match just paid show at once.
  if (show && PlayerManager::status == ConnectionStatus::Connected) Initialize();
  if (panel) panel->SetActive(show);
}

}  // namespace SnapOpen

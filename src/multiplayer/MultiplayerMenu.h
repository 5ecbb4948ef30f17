// The menu's multiplayer panel: the find-match button that opens the lobby, and the
// global "MultiplayerPoints" leaderboard, either the top ten or the ten around the
// player, with a highlight that slides behind the chosen switch button. The lists are
// loaded at start-up (Initialize) and again each time the panel opens, so the menu a
// match returns to shows what it paid; offline there is no leaderboard and no matchmaking.
#pragma once

#include <functional>
#include <vector>

#include "platform/backend/BackendRecords.h"
#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Button;
class Node;
}  // namespace engine

class MenuInfoBubble;

class MultiplayerMenu : public engine::Component {
 public:
  static constexpr engine::Color kPlayerRowColor{0.956f, 0.756f, 0.121f, 1.f};
  static constexpr engine::Color kRowColor{1.f, 1.f, 1.f, 1.f};
  static constexpr float kSwitchSeconds = 0.3f;

  // Scene data: makes one leaderboard row under the given parent.
  std::function<MenuInfoBubble&(engine::Node& parent)> leaderScrollObj;
  engine::Node* leaderScrollHolder = nullptr;
  engine::Button* findMatchButton = nullptr;
  engine::Button* youLeaderButton = nullptr;
  engine::Button* topLeaderButton = nullptr;
  engine::Node* leaderButtonBG = nullptr;  // a sibling of both switch buttons
  // Scene data: the panel itself and the buttons that open and close it.
  engine::Node* panel = nullptr;
  engine::Button* openButton = nullptr;
  engine::Button* closeButton = nullptr;

  bool aroundPlayer = true;
  std::vector<engine::LeaderboardEntry> youLeaderboard;
  std::vector<engine::LeaderboardEntry> topLeaderboard;

  // Enables matchmaking and loads both leaderboards, unless the backend is offline;
  // a game that started offline does it when the panel is opened once connected.
  void Initialize();
  // Shows the top ten (false) or the ten around the player (true).
  void UpdateLeaderboard(bool aroundPlayer);
  void Show(bool show);

 protected:
  void Awake() override;

 private:
  void FindMatch();
};

}  // namespace SnapOpen

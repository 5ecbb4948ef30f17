// The results screen of a match, in the game scene. When the match reports the
// player's placing, InitPayout shows it with the placing's leaderboard points, adds the
// points to the backend's "MultiplayerPoints", counts the gem reward up and pays it,
// and offers a "Double_Multi" video that pays the gems once more. A match the server
// recorded (its "matchId") is paid by the server, claimed under that key, and the panel
// shows what the server paid. A second panel, the
// match table, lists every lock of the match with its taps.
//
// A match pays once: a second InitPayout only shows the panel again. Gems earned here
// are paid when their count-up ends, or when the scene goes first (the player left
// during it), so no reward is lost and none is paid twice.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/MultiplayerInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Color.h"
#include "platform/tween/Sequence.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Node;
class ParticleSystem;
class Text;
}  // namespace engine

class Lock;
class MenuInfoBubble;

class MultiplayerUI : public engine::Component {
 public:
  static constexpr const char* kDoublePlacement = "Double_Multi";
  static constexpr int kTableRows = 10;
  static constexpr float kHiddenY = -100.f;
  // The player's own row of the match table.
  static constexpr engine::Color kPlayerRowColor{1.f, 0.92f, 0.016f, 1.f};

  // Scene data: the match table.
  engine::Canvas* leaderboardCanvas = nullptr;
  engine::CanvasGroup* leaderboardGroup = nullptr;
  engine::Button* leadboardMenuButton = nullptr;
  engine::Button* leaderboardPlayAgainButton = nullptr;
  engine::Text* leaderboardTopText = nullptr;
  engine::Node* leaderboardBubbleHolder = nullptr;
  MenuInfoBubble* playerLeaderboard = nullptr;
  MenuInfoBubble* templateLeaderboard = nullptr;
  // Makes one more row under the holder, as the template is.
  std::function<MenuInfoBubble&(engine::Node& parent)> makeRow;
  // Scene data: the payout panel.
  engine::CanvasGroup* payoutGroup = nullptr;
  engine::Canvas* payoutCanvas = nullptr;
  engine::ParticleSystem* payoutExplosion = nullptr;
  engine::Text* placementText = nullptr;
  engine::Text* placementShadowText = nullptr;
  engine::Text* leaderboardRewardText = nullptr;
  engine::Text* payoutText = nullptr;
  engine::Button* doubleButton = nullptr;
  engine::Button* shareButton = nullptr;
  engine::Button* payoutCloseButton = nullptr;
  engine::Button* payoutMenuButton = nullptr;

  MultiplayerInfo::LeaderboardPayout payout;
  std::vector<MenuInfoBubble*> infos;  // the table rows: the template and its copies
  int position = 0;                    // the player's placing
  bool leaderbordShowing = false;

  // The name an opponent lock shows in the table; null for the player's own lock.
  using OpponentName = std::function<const std::string*(const Lock&)>;

  // The player closed the payout panel (×): the match shows its table next.
  engine::Event<> onPayoutClosed;

  // Shows and pays the placing `pos` (1 is the winner).
  void InitPayout(int pos);
  void ShowPayout(bool show);
  // A "Double_Multi" video was watched: counts the gems to twice and pays them again.
  void DoubleGems();
  void AnimatePayout(float value);
  // Fills the match table with the match's locks, in order (at most kTableRows).
  void InitLeaderboard(std::span<const Lock* const> locks, const OpponentName& opponentName);
  void ShowLeaderboard(bool show);
  void BackToMenu(bool playAgain);

  // The points of this match have been sent to the backend.
  bool pointsSubmitted() const { return pointsSubmitted_; }
  // Gems earned on this panel whose count-up has not ended yet.
  int owedGems() const { return owedGems_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool pointsSubmitted_ = false;
  int owedGems_ = 0;  // a match without the server's key: gems the client pays itself
  std::string matchId_;
  bool doubled_ = false;
  float shownShare_ = 0;  // of the placing's gems, on the count
  engine::Sequence payoutSequence_;
  engine::Sequence leaderboardSequence_;

  void SubmitPoints();
  void PayOwedGems();
  void Share();
  engine::Tween CountGems(float from, float to);
  // Asks the server to pay the match under its key and shows what it paid.
  void Claim(bool doubleGems);
  void ShowPaid(const PlayerManager::MatchPaid& paid);
};

}  // namespace SnapOpen

// The ten-lock race of a multiplayer game. Places one opponent lock per other player
// of the room and computer opponents in the remaining places (drawn from the room's
// seed, so every client shows the same ones), counts down on the room's synchronised
// clock to the master's start time + 10 s, starts every lock at once, counts the
// eliminations and ends the match for this client when one lock is left.
//
// The only message of a match is the remote call "PlayerLose" with the actor number of
// a player whose lock ended; it counts only when that player sent it, and that player's
// property "lostAt" holds the moment on the room clock. A player who leaves the room is
// eliminated as well, once (one who leaves during the countdown at the start). Computers
// go out when the room clock reaches their race's end (rules/ComputerRace.h).
//
// A cut connection does not stop the race: it runs on the room clock, a loss meanwhile
// is sent once the place is taken back, and on that rejoin every player who went out or
// left in the meantime goes out here too. A room lost for good, and the close of the
// results panel, leave the match table (MENU / PLAY AGAIN) on screen.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lock/GameMode.h"
#include "platform/core/Event.h"
#include "platform/rooms/NetworkedView.h"

namespace SnapOpen {

namespace engine {
class Node;
class Text;
struct RoomPlayer;
}  // namespace engine

class HatDatabase;
class Lock;
class MultiplayerLock;
class MultiplayerUI;

using Callback = std::function<void()>;

class MultiplayerMatch : public engine::NetworkedView {
 public:
  using LockTemplate = std::function<MultiplayerLock&(engine::Node& holder)>;

  // The 59 names computer opponents are given, each at most once a match.
  static const std::vector<std::string>& ComputerNames();
  // Computer opponents' keys: below every actor number (those start at 1), the same on
  // every client whoever joined or left the room before the start.
  static int ComputerKey(int slot, int maxPlayersPerRoom) { return -(maxPlayersPerRoom - 1 + slot); }
  static float SlotDelay(int slot);
  static constexpr const char* kLostAtKey = "lostAt";

  engine::Event<> onMultiplayerStart;
  int randomSeed = 0;
  Lock* playerLock = nullptr;
  LockTemplate lockTemplate;
  engine::Node* lockHolderLeft = nullptr;
  engine::Node* lockHolderRight = nullptr;
  HatDatabase* hats = nullptr;
  std::map<int, Lock*> currentPlayers;
  std::vector<engine::RoomPlayer> playerList;
  engine::Text* countdownText = nullptr;
  engine::Text* playersLeftText = nullptr;
  MultiplayerUI* ui = nullptr;
  int playersLeft = 0;
  bool playerLost = false;
  bool tempDidWin = false;
  // The local player's placing once decided: the number of locks in play when the
  // player went out, or 1 for the last one in play.
  int placing = 0;
  // The synchronised clock in seconds; by default the room service's.
  std::function<double()> clock;

  void InitializeMultiplayer(GameMode gameMode);
  void Countdown(Callback action, float startTime);
  void StartMultiplayer();
  void AnimateLocksUpAndDown(MultiplayerLock& player);
  void UpdatePositionText();
  void SendPlayerLose(int playerId);
  void PlayerLose(int playerId);
  void AIEndRound(bool win, int num);
  void CheckEnd();
  void DelayedPlayerWinPanel();
  // The match table of every lock, in placing order (locks still in play first).
  void ShowMatchTable();

  void OnJoinedRoom() override;

 protected:
  void Awake() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;

 private:
  double Now() const;
  // When a remote player went out, by their "lostAt"; now when they did not say.
  double LossTime(int actor) const;
  // Ends an opponent's lock as lost; a remote player's end is logged with the placing.
  void Eliminate(int key, Lock& lock);
  engine::Routine CountdownRoutine(Callback action, float startTime);
  void Bounce(engine::Node& node);

  bool loseSent_ = false;
  bool loseUnsent_ = false;  // reported while the connection was down: sent on the rejoin
  double lostAt_ = 0.0;      // the player's own loss on the room clock, as reported
  void RoomLost();
  void CatchUp();
  bool started_ = false;
  double countdownEndedAt_ = 0.0;
  double raceStart_ = 0.0;  // the count's end on the room clock  // the clock when the count went below zero
  // Players who left during the countdown: out as soon as the race starts.
  std::vector<int> leftBeforeStart_;
};

}  // namespace SnapOpen

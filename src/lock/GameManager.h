// The controller of the game scene: sets the player's lock up for a mode and level,
// listens to its events, moves the level on after a win and readies a retry after a loss.
#pragma once

#include "lock/GameMode.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Camera;
class Node;
}  // namespace engine

class HatDatabase;
class Lock;

class GameManager : public engine::Component {
 public:
  static inline GameManager* instance = nullptr;
  // Start direction of the next level's goals, drawn by LockUtils::GenerateGoals.
  static inline bool startCounterClockwise = false;

  Lock* playerLock = nullptr;
  HatDatabase* hats = nullptr;
  engine::Camera* lockCam = nullptr;
  GameMode gameMode = GameMode::Classic;
  int currentLevel = 1;
  bool isMultiplayer = false;
  int tempStarAdd = 0;
  bool showingContinue = false;
  bool isMultiplayerCountdown = false;

  void InitializeGame(GameMode gameMode, bool isMultiplayer, bool ignoreProgress);
  void InitializeGame();
  void StartPlayer();
  void TryStart();
  void TryRestart();
  void EndRound(bool winRound, int tapNum);
  void TapGoal(bool isStar);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Without the in-game screens to offer a retry, the touch after a loss retries.
  bool awaitingRetry_ = false;
};

}  // namespace SnapOpen

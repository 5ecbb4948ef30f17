// The controller of the game scene: prepares the player's lock for the mode and level,
// listens to its events, pays the stars of a round into the profile, moves the level
// counters on, drives the in-game screens and the background, and asks for fresh goals
// after every round.
#pragma once

#include "lock/GameMode.h"
#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Camera;
class Node;
}  // namespace engine

class BuyHatPrompt;
class HatDatabase;
class InGameUI;
class Lock;
class MultiplayerMatch;

class GameManager : public engine::Component {
 public:
  static inline GameManager* instance = nullptr;
  // Start direction of the next level's goals, drawn by LockUtils::GenerateGoals.
  static inline bool startCounterClockwise = false;
  // Half the visible height in world units: a match shows more around the lock.
  static constexpr float kOrthographicSize = 0.38f;
  static constexpr float kMultiplayerOrthographicSize = 0.44f;

  Lock* playerLock = nullptr;
  InGameUI* gameUI = nullptr;
  MultiplayerMatch* multiplayerMatch = nullptr;
  HatDatabase* hats = nullptr;
  engine::Camera* lockCam = nullptr;
  BuyHatPrompt* buyHatPopUp = nullptr;
  GameMode gameMode = GameMode::Classic;
  int currentLevel = 1;
  bool isMultiplayer = false;
  int tempStarAdd = 0;
  bool showingContinue = false;
  bool isMultiplayerCountdown = false;

  void InitializeGame(GameMode gameMode, bool isMultiplayer, bool ignoreProgress);
  void InitializeGame();
  void DebugSetLevel(int level);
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
  void Haptic(int pattern);

  int lastBeaten_ = 0;  // the level the last round won, 0 after a loss: what sharing names
};

}  // namespace SnapOpen

// One playable lock: turns the dial, places the goals, judges every tap, counts correct
// taps and ends the round as won or lost. All numbers come from LockUtils; everything
// only seen is delegated to the LockAnimator. Taps arrive through an OnPressButton.
//
// A touch is judged on the angles recorded at the last frame, not re-read at the touch.
// While a modal panel is shown over the game (engine::ModalPanels) the lock takes no
// touch and a round under way stands still: the dial stops and nothing can be missed
// (not the intro's tutorial lock, drawn over every panel, nor the locks of a match).
#pragma once

#include "lock/GameEvents.h"
#include "lock/GameMode.h"
#include "lock/Goal.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Node;
class OnPressButton;
}  // namespace engine

struct HatItem;
class LockAnimator;
struct LockPalette;

class Lock : public engine::Component {
 public:
  IntEvent onNextLevel;
  BoolIntEvent onEndRound;
  BoolEvent onGoalGet;

  GameMode gameMode = GameMode::Classic;
  int currentLevel = 1;
  bool isPlaying = false;
  bool tutorialLock = false;
  float currentSpeed = 0.f;
  bool isClockwise = true;
  float dialAngle = 0.f;
  float goalAngle = 0.f;

  engine::OnPressButton* lockButton = nullptr;
  engine::Node* dialRotator = nullptr;
  engine::Node* goalRotator = nullptr;
  engine::Node* goalVisual = nullptr;
  LockAnimator* animator = nullptr;

  int currentCorrectTaps = 0;
  bool isStar = false;
  engine::Tween dialTween, goalTween, goalVisualTween;
  bool justWon = false;
  bool canContinue = false;
  bool weirdCheck = false;

  void Initialize(GameMode gameMode, int currentLevel, HatItem* hat);
  void ChangeColor(const LockPalette& palette);
  void StartGame();
  void ContinueGame();
  void ResetLock(int currentTaps);
  void CheckGoal();
  virtual void OnMiss();
  virtual void EndRound(bool winRound);
  // The number on the lock's face: taps to go, or in Endless the run's count.
  int faceNumber() const { return faceNumber_; }

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

  // A correct tap: events, count, face number, then the next goal or the win.
  void CorrectTap();
  // Opponent locks of a match tap silently; they say so here.
  virtual bool IsOpponentLock() const { return false; }

 private:
  void NewValues();
  void RotateDial();
  void RotateGoal();
  void RotateVisual();
  void KillTurns();
  void RecordAngles();
  bool GoalBehind() const;
  bool StarsShown() const;
  int FaceNumberAtRest() const;
  void ShowFace(int number);
  // The goal for the (index+1)-th tap of a table mode; past the table's end (a very long
  // Endless run) the goals go on from the dial, so the run never stops on its own. Such a
  // goal is drawn once per tap, so the marker shown and the goal judged are the same.
  Goal TableGoal(int index, float fromAngle);
  void OnPopSequenceEnd();
  // True while a panel holds the game; stops or restarts the turning parts to match.
  bool HeldByPanel();

  Goal drawnGoal_{0.f, false};
  int faceNumber_ = 0;
  int drawnIndex_ = -1;  // the tap `drawnGoal_` is for; −1: none drawn this run
  bool heldByPanel_ = false;
};

}  // namespace SnapOpen

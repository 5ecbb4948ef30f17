// One playable lock: turns the dial, places the goals, judges every tap, counts correct
// taps and ends the round as won or lost. All numbers come from LockUtils; everything
// only seen is delegated to the LockAnimator. Taps arrive through an OnPressButton.
//
// The dial and, in Shifty, the goal turn as functions of game time (Turn), which each
// frame draws and records. A press on the lock's button is judged at its own moment
// (its input event's time), so a tap in time is a hit at any frame rate; CheckGoal()
// judges on the angles the last frame recorded. While a modal panel is shown over the game (engine::ModalPanels) the lock takes no
// touch and a round under way stands still: the dial stops and nothing can be missed
// (not the intro's tutorial lock, drawn over every panel, nor the locks of a match).
#pragma once

#include <optional>

#include "lock/GameEvents.h"
#include "lock/GameMode.h"
#include "lock/Goal.h"
#include "lock/Turn.h"
#include "platform/core/Component.h"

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
  bool justWon = false;
  bool canContinue = false;
  bool weirdCheck = false;

  void Initialize(GameMode gameMode, int currentLevel, HatItem* hat);
  void ChangeColor(const LockPalette& palette);
  void StartGame();
  void ContinueGame();
  void ResetLock(int currentTaps);
  // A touch judged on the angles recorded at the last frame.
  void CheckGoal();
  // A touch judged where the dial and goal were at `time` (game seconds).
  void CheckGoalAt(double time);
  virtual void OnMiss();
  virtual void EndRound(bool winRound);
  // The number on the lock's face: taps to go, or in Endless the run's count.
  int faceNumber() const { return faceNumber_; }
  const Turn& dialTurn() const { return dialTurn_; }
  const Turn& goalTurn() const { return goalTurn_; }

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

  // A correct tap: events, count, face number, then the next goal or the win.
  void CorrectTap();
  // Opponent locks of a match tap silently; they say so here.
  virtual bool IsOpponentLock() const { return false; }

 private:
  void Touch(std::optional<double> time);
  void NewValues();
  // Puts the turning parts where they are at `time` and records their angles.
  void RecordAnglesAt(double time);
  void StartDial(double time);
  void StartGoal(double time);
  void StopTurns();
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

  Turn dialTurn_, goalTurn_;
  // The marker turns with the goal (Shifty) once it has been shown on it.
  bool markerFollows_ = false;
  double recordedAt_ = 0.0;  // game seconds of dialAngle and goalAngle
  std::optional<double> startAt_;  // the moment of the touch that is starting the lock
  Goal drawnGoal_{0.f, false};
  int faceNumber_ = 0;
  int drawnIndex_ = -1;  // the tap `drawnGoal_` is for; −1: none drawn this run
  bool heldByPanel_ = false;
};

}  // namespace SnapOpen

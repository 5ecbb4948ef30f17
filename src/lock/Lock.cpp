/*
 * Plays the rounds of one lock: a dial turns by tween, and a tap counts when its angle matches the
 * goal's. Initialize and ResetLock set the lock at rest, StartGame sets it turning, and NewValues
 * gives each goal and reverses the dial. CheckGoal handles taps and Update finds misses, both from
 * the angles last recorded, and both end in EndRound. A win goes on through the animator's pop
 * sequence to the next lock, while ContinueGame readies a lost round to resume at the same goal.
 */
#include "lock/Lock.h"

#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "lock/LockAnimator.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/OnPressButton.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::RotateMode;
using engine::Tweens;

// The tutorial lock doesn't listen, so it never moves on to a next lock.
void Lock::Awake() {
  if (!tutorialLock && animator) animator->popSequenceEnd.AddListener(this, &Lock::OnPopSequenceEnd);
}

void Lock::OnPopSequenceEnd() {
  // Only a pop that follows a win moves on; the flag is cleared so that one win gives one next
  // lock.
  if (!justWon) return;
  justWon = false;
  if (MasterManager::isMultiplayer) return;
  // currentLevel was already raised when the round ended, so the reset lock and the listeners get
  // the new level.
  animator->NextLock(
      [this] {
        animator->UnPopHat();
        ResetLock(0);
        onNextLevel.Invoke(currentLevel);
      },
      nullptr);
}

void Lock::Initialize(GameMode mode, int level, HatItem* hat) {
  gameMode = mode;
  currentLevel = level;
  MasterManager::isTransitioningToNewLevel = false;
  if (animator) {
    animator->Initialize(hat, mode);
    ShowFace(mode == GameMode::Endless ? 0 : currentLevel);
  }
  if (lockButton) {
    // Initialize can run again on the same lock; without the removal one press would then call
    // CheckGoal twice.
    lockButton->onPointerDown.RemoveAllListeners();
    lockButton->onPointerDown.AddListener(this, &Lock::CheckGoal);
  }
  // Cleared before the reset, because the Shifty goal drawn there depends on it.
  currentCorrectTaps = 0;
  ResetLock(0);
  if (hat) MasterManager::currentHat = hat;
}

void Lock::ChangeColor(const LockPalette& palette) {
  if (animator) animator->ChangeLockPalette(palette);
}

bool Lock::StarsShown() const { return GameManager::instance && !GameManager::instance->isMultiplayer; }

// Endless counts up from 0, the other modes count down from the level.
int Lock::FaceNumberAtRest() const { return gameMode == GameMode::Endless ? 0 : currentLevel; }

void Lock::ShowFace(int number) {
  faceNumber_ = number;
  if (animator) animator->UpdateFaceText(number);
}

// Goals within the table are read from it. Past its end one is drawn and kept under its index, so
// asking again for the same index gives the same goal, and `fromAngle` matters only for the first
// draw.
Goal Lock::TableGoal(int index, float fromAngle) {
  if (index >= 0 && index < LockUtils::kGoalCount) return LockUtils::goalPositions[index];
  if (index != drawnIndex_) {
    drawnGoal_ =
        LockUtils::GenerateGoal(LockUtils::NormalizeAngle(fromAngle), index, isClockwise, LockUtils::kGoalCount, 0.f);
    drawnIndex_ = index;
  }
  return drawnGoal_;
}

// Turning clockwise lowers z, so a goal with a larger z has already been passed. A goal exactly
// under the dial counts as behind in both directions.
bool Lock::GoalBehind() const {
  float d = LockUtils::DeltaAngle(dialAngle, goalAngle);
  return isClockwise ? d >= 0.f : d <= 0.f;
}

void Lock::RecordAngles() {
  dialAngle = LockUtils::NormalizeAngle(dialRotator->localEulerAngles.z);
  goalAngle = LockUtils::NormalizeAngle(goalRotator->localEulerAngles.z);
}

void Lock::ResetLock(int currentTaps) {
  isClockwise = GameManager::startCounterClockwise;
  Goal goal = gameMode == GameMode::Shifty
                  ? LockUtils::GenerateGoal(LockUtils::NormalizeAngle(dialAngle), currentCorrectTaps, isClockwise,
                                            currentLevel, 45.f)
                  : TableGoal(currentTaps, 0.f);
  isStar = StarsShown() && goal.isStar;
  // Taps and misses are judged by goalRotator. goalVisual is only the visible marker, and the
  // animator is given the callback that moves it.
  goalRotator->localEulerAngles.z = goal.angle;
  const float angle = goal.angle;
  auto placeMarker = [this, angle] { goalVisual->localEulerAngles.z = angle; };
  if (animator) {
    animator->SetGoalPosition(placeMarker, isStar, false);
  } else {
    placeMarker();
  }
  dialRotator->localEulerAngles.z = 0.f;
  // Recorded after both nodes are set, as GoalBehind works from the recorded angles.
  RecordAngles();
  weirdCheck = GoalBehind();
  // A round about to be continued keeps the number it had reached.
  if (!canContinue) ShowFace(FaceNumberAtRest());
}

// More than a query: it also pauses or resumes the turns, so it has to be called regularly for
// them to follow the panels.
bool Lock::HeldByPanel() {
  // The intro's tutorial lock is drawn over every panel, so none holds it; nor does a
  // panel hold a match, whose locks every client runs on the room's one clock.
  const bool held = !tutorialLock && !MasterManager::isMultiplayer && engine::Engine::exists() &&
                    engine::Engine::current().modalPanels().any();
  // Pausing repeats on each call while held, which also catches a turn started since the last one.
  // Playing happens once, on the first call after the panel has gone.
  if (held || heldByPanel_)
    for (engine::Tween* turn : {&dialTween, &goalTween, &goalVisualTween}) held ? turn->Pause() : turn->Play();
  heldByPanel_ = held;
  return held;
}

void Lock::CheckGoal() {
  if (HeldByPanel()) return;
  GameManager* game = GameManager::instance;
  // Taps during a match's countdown are dropped, so they can't count as wrong ones.
  if (game && game->isMultiplayerCountdown && !tutorialLock) return;
  if (isPlaying) {
    if (LockUtils::IsCorrectTap(dialAngle, goalAngle)) {
      CorrectTap();
    } else {
      EndRound(false);
    }
    return;
  }
  // At rest a tap asks for a new round, except while the choices after a loss are up.
  if (game && !game->showingContinue) game->TryStart();
}

void Lock::StartGame() {
  if (MasterManager::inInventory || MasterManager::isBuyingNewHat || MasterManager::isTransitioningToNewLevel ||
      HeldByPanel())
    return;
  // A continued round keeps its tap count and drawn goal; a fresh one drops the drawn goal so that
  // it isn't used again.
  if (!canContinue) {
    currentCorrectTaps = 0;
    drawnIndex_ = -1;
  }
  // Outside Shifty, NewValues flips this before the dial moves, so with startCounterClockwise set
  // the first turn is counter-clockwise.
  isClockwise = GameManager::startCounterClockwise;
  currentSpeed = LockUtils::GetInitialDialSpeed(gameMode == GameMode::Endless ? 999 : currentLevel);
  // Runs before canContinue is cleared, because it reads the flag to leave the marker where the
  // continue put it.
  NewValues();
  isPlaying = true;
  canContinue = false;
}

void Lock::NewValues() {
  const bool shifty = gameMode == GameMode::Shifty;
  // The first Shifty goal was already placed by ResetLock, so only the turning starts here,
  // without a flip of direction.
  if (shifty && currentCorrectTaps <= 0) {
    RotateGoal();
    RotateVisual();
    RotateDial();
    return;
  }
  isClockwise = !isClockwise;
  Goal goal = shifty ? LockUtils::GenerateGoal(LockUtils::NormalizeAngle(dialAngle), currentCorrectTaps, isClockwise,
                                               currentLevel, 45.f)
                     : TableGoal(currentCorrectTaps, dialAngle);
  isStar = StarsShown() && goal.isStar;
  goalRotator->localEulerAngles.z = goal.angle;
  if (shifty) RotateGoal();

  // Outside Shifty the first goal's marker already stands where the reset placed it, so it isn't
  // brought in again, except on the tutorial lock.
  const bool show = shifty || ((currentCorrectTaps > 0 || tutorialLock) && !canContinue);
  if (show) {
    const float angle = goal.angle;
    auto placeMarker = [this, angle, shifty] {
      goalVisual->localEulerAngles.z = angle;
      if (shifty) RotateVisual();
    };
    if (animator) {
      animator->SetGoalPosition(placeMarker, isStar, true);
    } else {
      placeMarker();
    }
  }
  // Recorded now and not left to Update, so a tap before the next frame is judged against the new
  // goal.
  goalAngle = LockUtils::NormalizeAngle(goalRotator->localEulerAngles.z);
  dialAngle = LockUtils::NormalizeAngle(dialRotator->localEulerAngles.z);
  weirdCheck = GoalBehind();
  RotateDial();
}

void Lock::RotateDial() {
  // The old turn has to end first, or two tweens would drive the dial at once. currentSpeed is the
  // seconds a full turn takes, so lower is faster: 2 means 180 degrees a second.
  dialTween.Kill();
  dialTween = Tweens::LocalRotate(*dialRotator, {0.f, 0.f, isClockwise ? -360.f : 360.f}, currentSpeed,
                                  RotateMode::LocalAxisAdd)
                  .SetEase(Ease::Linear)
                  // One turn may end before a far goal is passed; the dial keeps going
                  // so that the goal comes round and can still be missed.
                  .OnComplete([this] {
                    if (isPlaying) RotateDial();
                  });
}

// The Shifty goal turns against the dial. The multiplier stretches the duration, so a value of 2
// makes the goal half as fast as the dial.
void Lock::RotateGoal() {
  goalTween.Kill();
  goalTween = Tweens::LocalRotate(*goalRotator, {0.f, 0.f, isClockwise ? 360.f : -360.f},
                                  currentSpeed * LockUtils::stats.shiftySpeedMultiplier, RotateMode::LocalAxisAdd)
                  .SetEase(Ease::Linear);
}

// Same direction and duration as the goal itself, started once the marker has been placed.
void Lock::RotateVisual() {
  goalVisualTween.Kill();
  goalVisualTween = Tweens::LocalRotate(*goalVisual, {0.f, 0.f, isClockwise ? 360.f : -360.f},
                                        currentSpeed * LockUtils::stats.shiftySpeedMultiplier, RotateMode::LocalAxisAdd)
                        .SetEase(Ease::Linear);
}

void Lock::KillTurns() {
  dialTween.Kill();
  goalTween.Kill();
  goalVisualTween.Kill();
}

void Lock::Update(float) {
  if (!isPlaying || HeldByPanel()) return;
  RecordAngles();
  // A new goal can lie behind the dial, where the miss test could end the round at once. The test
  // therefore waits until the goal is ahead, and begins on the frame after that.
  if (weirdCheck) {
    weirdCheck = GoalBehind();
    return;
  }
  if (LockUtils::IsPastGoal(dialAngle, goalAngle, isClockwise)) OnMiss();
}

void Lock::CorrectTap() {
  // Told first, while isStar still belongs to the goal just hit; NewValues replaces it.
  onGoalGet.Invoke(isStar);
  SoundManager* sound = SoundManager::instance;
  if (sound && !IsOpponentLock() && !tutorialLock) {
    // The tap isn't counted yet, so level 4 plays at 0.25, 0.5, 0.75 and 1.0. A match and Endless
    // keep one pitch.
    const bool plain = (GameManager::instance && GameManager::instance->isMultiplayer) || gameMode == GameMode::Endless;
    // Rises through the level: 0.25 on its first tap towards 1.25 on its last.
    const float pitch = plain ? 1.f : static_cast<float>(currentCorrectTaps) / static_cast<float>(currentLevel) + 0.25f;
    sound->PlaySound("tap", 0, pitch, false, 1.f);
  }
  if (isStar) {
    if (sound) sound->PlaySound("collectStar", 0, 1.f, false, 1.f);
    if (animator) animator->GetStar();
  }
  currentCorrectTaps += 1;
  spdlog::debug("correct tap {} at level {}", currentCorrectTaps, currentLevel);
  // Uses the angle of the goal just hit, so it has to come before NewValues.
  if (animator) animator->BendLock(goalAngle);
  if (!MasterManager::isMultiplayer)
    ShowFace(gameMode == GameMode::Endless ? currentCorrectTaps : currentLevel - currentCorrectTaps);
  // Level 5 is complete on its fifth tap, when 5 - 5 reaches 0. Endless has no such end.
  const bool complete = gameMode != GameMode::Endless && currentLevel - currentCorrectTaps <= 0;
  if (!complete) {
    // Set before NewValues, which starts the next turns with it.
    currentSpeed = LockUtils::CalculateDialSpeed(currentSpeed, currentLevel, gameMode);
    NewValues();
    return;
  }
  EndRound(true);
}

void Lock::OnMiss() { EndRound(false); }

void Lock::EndRound(bool winRound) {
  isPlaying = false;
  KillTurns();
  // An Endless run that beats the stored best ends with the lock popping open.
  const PlayerManager* player = PlayerManager::instance;
  // The best has to be beaten, not equalled: with 12 stored, 12 taps lose and 13 win.
  const bool newBest = player && gameMode == GameMode::Endless &&
                       !(GameManager::instance && GameManager::instance->isMultiplayer) &&
                       currentCorrectTaps > player->currentLevels.values.at(static_cast<std::size_t>(GameMode::Endless));
  const bool won = winRound || newBest;
  if (won) {
    // Set before the lock pops, since the end of the pop sequence reads it.
    justWon = true;
    // No start until the next lock has slid in (the slide clears it); a match keeps
    // its popped lock and has no next lock.
    if (!MasterManager::isMultiplayer) MasterManager::isTransitioningToNewLevel = true;
    if (animator) animator->SnapOpen();
    currentLevel += 1;
  } else {
    if (SoundManager::instance) SoundManager::instance->PlaySound("lose", 0, 1.f, false, 1.f);
    if (animator) animator->ShakeLock();
  }
  // Outside Endless a win reports the level to play next and a loss the same one again: winning
  // level 7 gives 8, losing it gives 7.
  const int value = gameMode == GameMode::Endless ? currentCorrectTaps : currentLevel;
  spdlog::debug("round ended {} with {}", won ? "won" : "lost", value);
  onEndRound.Invoke(won, value);
}

// Only readies the lock; the dial turns again when StartGame runs.
void Lock::ContinueGame() {
  // Set before ResetLock, which would otherwise put the face back to its number at rest.
  canContinue = true;
  LockUtils::GenerateGoals(gameMode == GameMode::Endless ? 999 : currentLevel, true, currentCorrectTaps);
  // Past the table the resumed goal sits where the table would put it: a quarter turn
  // clockwise of the dial's rest.
  if (currentCorrectTaps >= LockUtils::kGoalCount) {
    drawnGoal_ = Goal(-90.f, engine::Random::value() > 0.75f);
    // Filed under the current index, so TableGoal returns this goal both in the reset and when the
    // round starts, and doesn't draw another.
    drawnIndex_ = currentCorrectTaps;
  }
  isClockwise = GameManager::startCounterClockwise;
  ResetLock(currentCorrectTaps);
}

}  // namespace SnapOpen

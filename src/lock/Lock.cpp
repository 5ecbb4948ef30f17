#include "lock/Lock.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/MasterManager.h"
#include "lock/GameManager.h"
#include "lock/LockAnimator.h"
#include "lock/LockUtils.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/OnPressButton.h"
#include "player/PlayerManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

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
    lockButton->onPointerDown.RemoveAllListeners();
    lockButton->onPointerDown.AddListener([this] { CheckGoalAt(lockButton->pressTime); });
  }
  // A lock set up again mid-round (a level picked from the pause menu) is ready, not
  // left playing with its dial at rest.
  isPlaying = false;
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

namespace {
double Now() { return engine::Engine::current().time().time; }
}  // namespace

void Lock::RecordAnglesAt(double time) {
  dialRotator->localEulerAngles.z = dialTurn_.AngleAt(time);
  goalRotator->localEulerAngles.z = goalTurn_.AngleAt(time);
  if (markerFollows_) goalVisual->localEulerAngles.z = goalRotator->localEulerAngles.z;
  dialAngle = LockUtils::NormalizeAngle(dialRotator->localEulerAngles.z);
  goalAngle = LockUtils::NormalizeAngle(goalRotator->localEulerAngles.z);
  recordedAt_ = time;
}

void Lock::ResetLock(int currentTaps) {
  isClockwise = GameManager::startCounterClockwise;
  Goal goal = gameMode == GameMode::Shifty
                  ? LockUtils::GenerateGoal(LockUtils::NormalizeAngle(dialAngle), currentCorrectTaps, isClockwise,
                                            currentLevel, 45.f)
                  : TableGoal(currentTaps, 0.f);
  isStar = StarsShown() && goal.isStar;
  const double now = Now();
  goalTurn_ = Turn::AtRest(goal.angle, now);
  markerFollows_ = false;
  const float angle = goal.angle;
  auto placeMarker = [this, angle] { goalVisual->localEulerAngles.z = angle; };
  if (animator) {
    animator->SetGoalPosition(placeMarker, isStar, false);
  } else {
    placeMarker();
  }
  dialTurn_ = Turn::AtRest(0.f, now);
  RecordAnglesAt(now);
  weirdCheck = GoalBehind();
  if (!canContinue) ShowFace(FaceNumberAtRest());
}

bool Lock::HeldByPanel() {
  // The intro's tutorial lock is drawn over every panel, so none holds it; nor does a
  // panel hold a match, whose locks every client runs on the room's one clock.
  const bool held = !tutorialLock && !MasterManager::isMultiplayer && engine::Engine::exists() &&
                    engine::Engine::current().modalPanels().any();
  // Held, the parts stand where the last frame drew them and go on from there after.
  if (isPlaying && held != heldByPanel_)
    for (Turn* turn : {&dialTurn_, &goalTurn_}) held ? turn->Stop(recordedAt_) : turn->Resume(Now());
  heldByPanel_ = held;
  return held;
}

void Lock::CheckGoal() { Touch(std::nullopt); }

void Lock::CheckGoalAt(double time) { Touch(time); }

void Lock::Touch(std::optional<double> time) {
  if (HeldByPanel()) return;
  GameManager* game = GameManager::instance;
  if (game && game->isMultiplayerCountdown && !tutorialLock) return;
  if (isPlaying) {
    // Never before the sweep being judged began: two taps in one frame judge in turn.
    if (time) RecordAnglesAt(std::max({*time, dialTurn_.since, goalTurn_.since}));
    if (LockUtils::IsCorrectTap(dialAngle, goalAngle)) {
      CorrectTap();
    } else {
      EndRound(false);
    }
    return;
  }
  if (game && !game->showingContinue) {
    startAt_ = time;
    game->TryStart();
    startAt_.reset();
  }
}

void Lock::StartGame() {
  if (MasterManager::inInventory || MasterManager::isBuyingNewHat || MasterManager::isTransitioningToNewLevel ||
      HeldByPanel())
    return;
  if (!canContinue) {
    currentCorrectTaps = 0;
    drawnIndex_ = -1;
  }
  isClockwise = GameManager::startCounterClockwise;
  currentSpeed = LockUtils::GetInitialDialSpeed(gameMode == GameMode::Endless ? 999 : currentLevel);
  // The first sweep turns from the touch that started it; at rest nothing has moved since.
  RecordAnglesAt(startAt_.value_or(Now()));
  NewValues();
  isPlaying = true;
  canContinue = false;
}

void Lock::NewValues() {
  // A new sweep starts at the moment of the tap (or frame) that asked for it.
  const double time = recordedAt_;
  const bool shifty = gameMode == GameMode::Shifty;
  if (shifty && currentCorrectTaps <= 0) {
    StartGoal(time);
    markerFollows_ = true;
    StartDial(time);
    return;
  }
  isClockwise = !isClockwise;
  Goal goal = shifty ? LockUtils::GenerateGoal(LockUtils::NormalizeAngle(dialAngle), currentCorrectTaps, isClockwise,
                                               currentLevel, 45.f)
                     : TableGoal(currentCorrectTaps, dialAngle);
  isStar = StarsShown() && goal.isStar;
  goalTurn_ = Turn::AtRest(goal.angle, time);
  if (shifty) StartGoal(time);
  markerFollows_ = false;

  const bool show = shifty || ((currentCorrectTaps > 0 || tutorialLock) && !canContinue);
  if (show) {
    const float angle = goal.angle;
    auto placeMarker = [this, angle, shifty] {
      // A turning goal has moved on while the old marker went: show it where it is now.
      goalVisual->localEulerAngles.z = shifty ? goalTurn_.AngleAt(Now()) : angle;
      markerFollows_ = shifty;
    };
    if (animator) {
      animator->SetGoalPosition(placeMarker, isStar, true);
    } else {
      placeMarker();
    }
  }
  StartDial(time);
  RecordAnglesAt(time);
  weirdCheck = GoalBehind();
}

void Lock::StartDial(double time) {
  // The dial keeps turning past a full turn, so a far goal comes round and can still be missed.
  dialTurn_.Start(time, (isClockwise ? -360.f : 360.f) / currentSpeed);
}

void Lock::StartGoal(double time) {
  goalTurn_.Start(time, (isClockwise ? 360.f : -360.f) / (currentSpeed * LockUtils::stats.shiftySpeedMultiplier));
}

void Lock::StopTurns() {
  dialTurn_.Stop(recordedAt_);
  goalTurn_.Stop(recordedAt_);
  markerFollows_ = false;
}

void Lock::Update(float) {
  if (!isPlaying || HeldByPanel()) return;
  RecordAnglesAt(Now());
  if (weirdCheck) {
    weirdCheck = GoalBehind();
    return;
  }
  if (LockUtils::IsPastGoal(dialAngle, goalAngle, isClockwise)) OnMiss();
}

void Lock::CorrectTap() {
  onGoalGet.Invoke(isStar);
  SoundManager* sound = SoundManager::instance;
  if (sound && !IsOpponentLock() && !tutorialLock) {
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
  if (animator) animator->BendLock(goalAngle);
  // A match's locks count their taps, as an Endless run does.
  ShowFace(gameMode == GameMode::Endless || MasterManager::isMultiplayer ? currentCorrectTaps
                                                                          : currentLevel - currentCorrectTaps);
  const bool complete = gameMode != GameMode::Endless && currentLevel - currentCorrectTaps <= 0;
  if (!complete) {
    currentSpeed = LockUtils::CalculateDialSpeed(currentSpeed, currentLevel, gameMode);
    NewValues();
    return;
  }
  EndRound(true);
}

void Lock::OnMiss() { EndRound(false); }

void Lock::EndRound(bool winRound) {
  isPlaying = false;
  StopTurns();
  // An Endless run that beats the stored best ends with the lock popping open.
  const PlayerManager* player = PlayerManager::instance;
  const bool newBest = player && gameMode == GameMode::Endless &&
                       !(GameManager::instance && GameManager::instance->isMultiplayer) &&
                       currentCorrectTaps > player->currentLevels.values.at(static_cast<std::size_t>(GameMode::Endless));
  const bool won = winRound || newBest;
  if (won) {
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

/*
 * Plays what a lock shows: the number on its face, the goal marker, the bend and shake, the hat
 * popping and the change to the next lock. It judges nothing; Lock calls in, and what must happen
 * partway through a motion is handed over as a callback. A won round runs in a chain: SnapOpen
 * ends by raising popSequenceEnd, Lock answers it with NextLock, and that slide resets the lock
 * and lets a new round start. Most parts are optional, and a missing one skips its own motion.
 */
#include "lock/LockAnimator.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <string>

#include "app/MasterManager.h"
#include "hats/Hat.h"
#include "hats/HatModels.h"
#include "lock/LockPalette.h"
#include "lock/LockUtils.h"
#include "platform/core/Node.h"
#include "platform/render/Graphic.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

// With no hat given, the current one is used. The mode is stored even when there is no hat or
// holder to build on, since SetGoalPosition depends on it.
void LockAnimator::Initialize(HatItem* spawnHat, GameMode mode) {
  HatItem* hat = spawnHat ? spawnHat : MasterManager::currentHat;
  gameMode = mode;
  if (!hat || !hatHolder) return;
  lastHat = hat;
  // Child 0 is the model in use; the sibling index set below keeps that true for the next call,
  // even within the same frame.
  if (hatHolder->childCount() > 0) hatHolder->GetChild(0).Destroy();
  hatAnimator = &HatModels::Build(*hat, *hatHolder);
  // The new model goes first, where the old one was; that one leaves at the end of the frame.
  hatAnimator->node().SetSiblingIndex(0);
  hatAnimator->Initialize(hat->rarity);
  // The fifth entry belongs to the hat model being replaced, so it goes before the new one is
  // considered. Only the classic hat adds its own graphic there, so palettes recolour that hat and
  // leave others as they are.
  if (lockMats.size() == 5) lockMats.erase(lockMats.begin() + 4);
  if (hat->id == "classic_hat") {
    lockMats.push_back(hatAnimator->render);
    if (MasterManager::inInventory) SetInventoryLockTopPalette();
  }
}

void LockAnimator::UpdateFaceText(int num) {
  if (!numText) return;
  // Stopping the old punch and restoring scale 1 keeps quick taps from making a half-swollen
  // number the new resting size.
  numTween.Kill();
  numText->text = std::to_string(num);
  engine::Node& node = numText->node();
  node.localScale = glm::vec3(1.f);
  numTween = Tweens::PunchScale(node, numPunch, 0.2f, 10, 1.f);
}

// The callback moves the marker while it is shrunk to nothing, so it is never seen to jump.
// Without a marker the callback still runs, at once, because Lock places the goal in it.
void LockAnimator::SetGoalPosition(Callback callback, bool isStar, bool hide) {
  if (!goalFace) {
    if (callback) callback();
    return;
  }
  auto seq = Tweens::Sequence();
  seq.Append(Tweens::Scale(*goalFace, 0.f, 0.05f));
  seq.AppendCallback([this, callback = std::move(callback), isStar] {
    if (callback) callback();
    // A window changed by the title data shows from the next goal on.
    FitGoalToWindow();
    if (starSprite) starSprite->SetEnabled(isStar);
  });
  seq.Append(Tweens::Scale(*goalFace, 1.f, 0.1f));
  // In Memory the marker grows for 0.1 s, stays 0.2 s and shrinks away. Lock passes false for
  // `hide` when it resets, so the goal of a resting lock stays in view.
  if (gameMode == GameMode::Memory && hide) {
    seq.AppendInterval(0.2f);
    seq.Append(Tweens::Scale(*goalFace, 0.f, 0.1f));
  }
  seq.SetTarget(*goalFace);
}

namespace {
void Tint(engine::Graphic* part, engine::Color color) {
  if (!part) return;
  // A part without a material gets its own; an existing one is recoloured in place, for whatever
  // else shares it too.
  if (!part->material) part->material = std::make_shared<engine::Material>();
  part->material->SetColor("_Tint", color);
}
}  // namespace

void LockAnimator::ChangeLockPalette(const LockPalette& palette) {
  for (std::size_t i = 0; i < lockMats.size() && i < palette.colors.size(); ++i) Tint(lockMats[i], palette.colors[i]);
  if (starSprite) starSprite->color = palette.StarColor();
}

void LockAnimator::SetInventoryLockPalette() {
  using engine::Color;
  const Color tints[] = {Color::FromBytes(24, 24, 87), Color::FromBytes(43, 190, 177), Color::FromBytes(241, 28, 138)};
  for (std::size_t i = 0; i < 3 && i < lockMats.size(); ++i) Tint(lockMats[i], tints[i]);
  if (lockMats.size() > 4) Tint(lockMats[4], Color::FromBytes(72, 70, 177));
}

void LockAnimator::SetInventoryLockTopPalette() {
  if (lockMats.size() > 4) Tint(lockMats[4], engine::Color::FromBytes(72, 70, 177));
}

void LockAnimator::HideGoal() {
  if (goalFace) Tweens::Scale(*goalFace, 0.f, 0.05f);
}

void LockAnimator::GetStar() {
  if (!starGetParticle) return;
  // From the star just hit: the marker is about to move on to the next goal.
  if (goalFace) starGetParticle->node().SetWorldPosition(goalFace->WorldPosition());
  starGetParticle->Play();
}

// `angle` is the goal's, in degrees, and picks the axis of the kick: at 0 it is 1.5 degrees about
// x, at 90 it is 1.5 about y.
void LockAnimator::BendLock(float angle) {
  if (!lockParent) return;
  bendTween.Kill();
  lockParent->localEulerAngles = glm::vec3(0.f);
  const float rad = glm::radians(angle);
  bendTween = Tweens::PunchRotation(*lockParent, {1.5f * std::cos(rad), 1.5f * std::sin(rad), 0.f}, 0.3f, 5, 1.f)
                  .SetEase(Ease::InCubic);
}

void LockAnimator::ShakeLock() {
  if (!lockParent) return;
  shakeTween.Kill();
  lockParent->localEulerAngles = glm::vec3(0.f);
  shakeTween = Tweens::PunchRotation(*lockParent, {0.f, 0.f, 7.f}, 0.3f, 12, 1.f);
  // Brings the marker back after a loss, which in Memory reveals where the hidden goal was.
  if (goalFace) Tweens::Scale(*goalFace, 1.f, 0.1f);
}

float LockAnimator::EndPause() {
  const HatItem* hat = MasterManager::currentHat;
  return hat && hat->rarity == ItemRarity::Rare ? 1.3f : 0.3f;
}

void LockAnimator::SnapOpen() {
  rotationDuration = 0.4f;
  const float pause = EndPause();
  auto seq = Tweens::Sequence();
  seq.AppendCallback([this] {
    popSequenceStart.Invoke();
    if (popParticle) popParticle->Play();
  });
  if (goalFace) seq.Append(Tweens::Scale(*goalFace, 0.f, 0.1f));
  if (lockParent) {
    // The rise and the later drop are relative and equal, 0.075 each, so the lock ends at the
    // height it had.
    seq.Append(Tweens::MoveY(*lockParent, 0.075f, rotationDuration).SetRelative().SetEase(Ease::OutQuart));
    seq.Join(Tweens::LocalRotate(*lockParent, {0.f, 360.f, 0.f}, rotationDuration, engine::RotateMode::LocalAxisAdd)
                 .SetEase(rotationEase));
    seq.Join(Tweens::PunchScale(*lockParent, {0.f, -0.5f, 0.f}, 0.5f, 10, 1.f));
    seq.Append(Tweens::MoveY(*lockParent, -0.075f, rotationDuration * 0.5f).SetRelative().SetEase(Ease::OutElastic));
  }
  seq.AppendCallback([this] { PopHat(); });
  seq.AppendInterval(pause);
  // Lock waits for this event to bring the next level; until then a won single-player round keeps
  // new starts blocked.
  seq.AppendCallback([this] { popSequenceEnd.Invoke(); });
  seq.SetTarget(*this);
}

void LockAnimator::NextLock(Callback onNew, Callback onComplete) {
  if (lockParent) {
    auto seq = Tweens::Sequence();
    seq.Append(Tweens::LocalRotate(*lockParent, {0.f, -45.f, 0.f}, 0.3f, engine::RotateMode::Fast).SetEase(Ease::InCubic));
    seq.Join(Tweens::MoveX(*lockParent, -1.f, 0.3f).SetEase(Ease::InCubic));
    seq.AppendCallback([this, onNew = std::move(onNew)] {
      // Jumps from the left side to the right between the two slides; `onNew` resets the lock
      // here, before it comes back in.
      lockParent->localPosition = {1.f, lockParent->localPosition.y, 0.f};
      if (onNew) onNew();
    });
    seq.Append(Tweens::MoveX(*lockParent, 0.f, 0.3f).SetEase(Ease::OutCubic));
    seq.Join(Tweens::LocalRotate(*lockParent, {0.f, 0.f, 0.f}, 0.3f, engine::RotateMode::Fast));
    if (onComplete) seq.OnComplete(std::move(onComplete));
    seq.SetTarget(*this);
  } else if (onNew) {
    onNew();
    if (onComplete) onComplete();
  }
  // Runs from the call, not from the slide's end: at 0.4 s the lock has already been replaced, at
  // 0.3 s, so a touch cannot start the old one.
  Invoke("ResetBool_isTransitioningToNewLevel", 0.4f, [this] { ResetBool_isTransitioningToNewLevel(); });
}

void LockAnimator::ResetBool_isTransitioningToNewLevel() { MasterManager::isTransitioningToNewLevel = false; }

void LockAnimator::PopHat() {
  if (hatAnimator) hatAnimator->Pop();
  if (SoundManager::instance) SoundManager::instance->PlaySound("win", 0, 1.f, false, 1.f);
}

void LockAnimator::UnPopHat() {
  if (hatAnimator) hatAnimator->UnPop();
}

// Calls made while an opening runs are dropped. popSequenceEnd is not raised here, so no next
// level follows.
void LockAnimator::AnimateLockOpening() {
  if (isAnimating) return;
  const float pause = EndPause();
  isAnimating = true;
  auto seq = Tweens::Sequence();
  seq.AppendCallback([this] {
    popSequenceStart.Invoke();
    PopHat();
  });
  seq.AppendInterval(pause);
  seq.AppendCallback([this] {
    if (lockParent) {
      // A squash and bounce of a display lock resting at scale 2000.
      Tweens::Scale(*lockParent, 1200.f, 0.2f).SetDelay(0.8f).SetEase(Ease::InBack);
      Tweens::Scale(*lockParent, 2200.f, 0.2f).SetDelay(1.f).SetEase(Ease::InOutQuad);
      Tweens::Scale(*lockParent, 2000.f, 0.1f).SetDelay(1.2f).SetEase(Ease::InOutQuad);
    }
    // One second in, the squash has just reached its smallest, 1200, and the hat goes back on as
    // the lock bounces up.
    Invoke("ResetLock", 1.f, [this] { ResetLock(); });
  });
  seq.SetTarget(*this);
}

void LockAnimator::ResetLock() {
  isAnimating = false;
  UnPopHat();
}

void LockAnimator::FitGoalToWindow() {
  // A radius of zero would divide by zero below.
  if (!goalDot || !goalFace || goalDotRadius <= 0.f) return;
  const float distance = glm::length(glm::vec2(goalFace->localPosition));
  goalDot->localScale = glm::vec3(GoalDotRadius(distance, LockUtils::stats.checkBuffer) / goalDotRadius);
}

// A circle of this radius, centred at `distance`, spans `window` degrees to each side as seen from
// the pivot: distance 2 and window 30 give 1. Past 90 the sine would shrink again, hence the
// clamp.
float LockAnimator::GoalDotRadius(float distance, float window) {
  return distance * std::sin(glm::radians(std::clamp(window, 0.f, 90.f)));
}

void LockAnimator::AnimateDial(engine::Node& dial) {
  // Finishes a punch still running, so the next starts from the dial's resting scale.
  Tweens::Complete(dial);
  Tweens::PunchScale(dial, glm::vec3(1.f / 3.f), 0.3f, 10, 1.f);
}

void LockAnimator::SetNewLockTop(HatItem* h, bool animate) {
  // Set before the animation, whose pause depends on the current hat's rarity. The opening is kept
  // from in-game locks, as it ends at the display scale of 2000.
  MasterManager::currentHat = h;
  Initialize(h, MasterManager::gameMode);
  if (!isInGameLock && animate) AnimateLockOpening();
}

}  // namespace SnapOpen

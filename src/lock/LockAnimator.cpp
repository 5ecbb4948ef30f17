#include "lock/LockAnimator.h"

#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>

#include "app/MasterManager.h"
#include "lock/LockPalette.h"
#include "platform/core/Node.h"
#include "platform/render/Graphic.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void LockAnimator::Initialize(const HatItem* spawnHat, GameMode mode) {
  if (spawnHat) {
    lastHat = *spawnHat;
  } else if (MasterManager::currentHat) {
    lastHat = MasterManager::currentHat;
  }
  gameMode = mode;
}

void LockAnimator::UpdateFaceText(int num) {
  if (!numText) return;
  numTween.Kill();
  numText->text = std::to_string(num);
  engine::Node& node = numText->node();
  node.localScale = glm::vec3(1.f);
  numTween = Tweens::PunchScale(node, numPunch, 0.2f, 10, 1.f);
}

void LockAnimator::SetGoalPosition(Callback callback, bool isStar, bool hide) {
  if (!goalFace) {
    if (callback) callback();
    return;
  }
  auto seq = Tweens::Sequence();
  seq.Append(Tweens::Scale(*goalFace, 0.f, 0.05f));
  seq.AppendCallback([this, callback = std::move(callback), isStar] {
    if (callback) callback();
    if (starSprite) starSprite->SetEnabled(isStar);
  });
  seq.Append(Tweens::Scale(*goalFace, 1.f, 0.1f));
  if (gameMode == GameMode::Memory && hide) {
    seq.AppendInterval(0.2f);
    seq.Append(Tweens::Scale(*goalFace, 0.f, 0.1f));
  }
  seq.SetTarget(*goalFace);
}

void LockAnimator::ChangeLockPalette(const LockPalette& palette) {
  for (std::size_t i = 0; i < lockMats.size() && i < palette.colors.size(); ++i)
    if (lockMats[i] && lockMats[i]->material) lockMats[i]->material->SetColor("_Tint", palette.colors[i]);
}

void LockAnimator::HideGoal() {
  if (goalFace) Tweens::Scale(*goalFace, 0.f, 0.05f);
}

void LockAnimator::GetStar() {
  if (starGetParticle) starGetParticle->Play();
}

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
  if (goalFace) Tweens::Scale(*goalFace, 1.f, 0.1f);
}

float LockAnimator::EndPause() {
  return MasterManager::currentHat && MasterManager::currentHat->rarity == ItemRarity::Rare ? 1.3f : 0.3f;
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
    seq.Append(Tweens::MoveY(*lockParent, 0.075f, rotationDuration).SetRelative().SetEase(Ease::OutQuart));
    seq.Join(Tweens::LocalRotate(*lockParent, {0.f, 360.f, 0.f}, rotationDuration, engine::RotateMode::LocalAxisAdd)
                 .SetEase(rotationEase));
    seq.Join(Tweens::PunchScale(*lockParent, {0.f, -0.5f, 0.f}, 0.5f, 10, 1.f));
    seq.Append(Tweens::MoveY(*lockParent, -0.075f, rotationDuration * 0.5f).SetRelative().SetEase(Ease::OutElastic));
  }
  seq.AppendInterval(pause);
  seq.AppendCallback([this] { popSequenceEnd.Invoke(); });
  seq.SetTarget(*this);
}

void LockAnimator::NextLock(Callback onNew, Callback onComplete) {
  if (lockParent) {
    auto seq = Tweens::Sequence();
    seq.Append(Tweens::LocalRotate(*lockParent, {0.f, -45.f, 0.f}, 0.3f, engine::RotateMode::Fast).SetEase(Ease::InCubic));
    seq.Join(Tweens::MoveX(*lockParent, -1.f, 0.3f).SetEase(Ease::InCubic));
    seq.AppendCallback([this, onNew = std::move(onNew)] {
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
  Invoke("ResetBool_isTransitioningToNewLevel", 0.4f, [this] { ResetBool_isTransitioningToNewLevel(); });
}

void LockAnimator::ResetBool_isTransitioningToNewLevel() { MasterManager::isTransitioningToNewLevel = false; }

}  // namespace SnapOpen

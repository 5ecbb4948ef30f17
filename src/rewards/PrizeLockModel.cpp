/*
 * Plays the padlock's opening as tweens, started by a parameter change on the animator. Awake
 * notes the shackle's resting height and subscribes, OnEnable cancels running moves and restores
 * the shut pose, and OnDestroy unsubscribes.
 */
#include "rewards/PrizeLockModel.h"

#include <algorithm>
#include <glm/vec3.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {
constexpr float kShackleLift = 34.f;
constexpr float kDrop = -260.f;
}  // namespace

void PrizeLockModel::Awake() {
  if (shackle) shackleRestY_ = shackle->rect.anchoredPosition.y;
  if (animator) listener_ = animator->parameterChanged.AddListener([this](const std::string& name) { OnParameter(name); });
}

void PrizeLockModel::OnDestroy() {
  if (animator) animator->parameterChanged.RemoveListener(listener_);
}

void PrizeLockModel::OnEnable() {
  for (engine::Node* part : {shackle, padlock})
    if (part) Tweens::Kill(*part);
  if (shackle) shackle->rect.anchoredPosition.y = shackleRestY_;
  if (padlock) {
    padlock->rect.anchoredPosition.y = 0.f;
    padlock->localScale = glm::vec3(1.f);
  }
}

void PrizeLockModel::OnParameter(const std::string& name) {
  // The name is compared first, so other triggers are not consumed here.
  if (name != "Unlock" || !animator || !animator->ConsumeTrigger(name)) return;
  // At speed 2 the pace is 0.5: the shackle takes 0.125 seconds and the padlock falls from 0.25 to
  // 0.5. The floor of 0.1 avoids dividing by zero when the animator is stopped.
  const float pace = 1.f / std::max(animator->speed, 0.1f);
  if (shackle) Tweens::AnchorPosY(*shackle, shackleRestY_ + kShackleLift, 0.25f * pace).SetEase(Ease::OutBack);
  if (padlock) {
    Tweens::AnchorPosY(*padlock, kDrop, 0.5f * pace).SetDelay(0.5f * pace).SetEase(Ease::InBack);
    Tweens::Scale(*padlock, 0.f, 0.5f * pace).SetDelay(0.55f * pace).SetEase(Ease::InQuad);
  }
}

}  // namespace SnapOpen

/*
 * Waits for the unlock trigger among the animator's parameter changes, then plays one opening
 * whose parts are lined up by delays alone. The listener is added on waking and removed on
 * destruction.
 */
#include "hats/PrizeLock.h"

#include "hats/HatPopUp.h"
#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void PrizeLock::Awake() {
  if (!animator) animator = node().GetComponent<engine::Animator>();
  if (!animator) return;
  // The name is tested before ConsumeTrigger, so other triggers are left for whoever else reads
  // them.
  listener_ = animator->parameterChanged.AddListener([this](const std::string& name) {
    if (name == HatPopUp::kUnlockTrigger && animator->ConsumeTrigger(name)) Open();
  });
}

void PrizeLock::OnDestroy() {
  if (animator) animator->parameterChanged.RemoveListener(listener_);
}

void PrizeLock::Open() {
  // opened_ is not set back, so a repeated trigger cannot lift the shackle another 60 units.
  if (opened_) return;
  opened_ = true;
  if (body) Tweens::PunchRotation(*body, {0.f, 0.f, 14.f}, 0.45f, 8, 0.6f);
  if (shackle) {
    const float y = shackle->rect.anchoredPosition.y;
    Tweens::AnchorPosY(*shackle, y + 60.f, 0.25f).SetDelay(0.4f).SetEase(Ease::OutBack);
    Tweens::LocalRotate(*shackle, {0.f, 0.f, 35.f}, 0.3f).SetDelay(0.55f).SetEase(Ease::OutBack);
  }
  if (body) Tweens::PunchScale(*body, glm::vec3(0.18f), 0.4f, 6, 0.8f).SetDelay(0.45f);
  if (burst) {
    engine::ParticleSystem* particles = burst;
    Tweens::Delay(0.45f).SetTarget(*this).OnComplete([particles] { particles->Play(); });
  }
}

}  // namespace SnapOpen

/*
 * Opens a padlock once per showing, as a set of overlapping tweens started by an animator trigger.
 * Awake records the shackle's rest height and listens for the trigger, Open plays the moves from
 * that height, and OnEnable puts the parts back and allows another opening.
 */
#include "hats/PrizeLock.h"

#include <algorithm>
#include <glm/vec3.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {
constexpr float kDrop = -260.f;
}  // namespace

void PrizeLock::Awake() {
  if (!animator) animator = node().GetComponent<engine::Animator>();
  if (shackle) shackleRestY_ = shackle->rect.anchoredPosition.y;
  if (!animator) return;
  listener_ = animator->parameterChanged.AddListener([this](const std::string& name) {
    // The name is compared first so that other parameters are not consumed here; consuming the
    // trigger keeps it from staying set after the lock has opened.
    if (name == kUnlockTrigger && animator->ConsumeTrigger(name)) Open();
  });
}

void PrizeLock::OnDestroy() {
  if (animator) animator->parameterChanged.RemoveListener(listener_);
}

void PrizeLock::OnEnable() {
  opened_ = false;
  // Moves left from an earlier opening are stopped before the shut pose is written, or they would
  // go on overwriting it.
  for (engine::Node* part : {body, shackle, dropAway})
    if (part) Tweens::Kill(*part);
  if (shackle) {
    shackle->rect.anchoredPosition.y = shackleRestY_;
    shackle->localEulerAngles = glm::vec3(0.f);
  }
  if (dropAway) {
    dropAway->rect.anchoredPosition.y = 0.f;
    dropAway->localScale = glm::vec3(1.f);
  }
}

void PrizeLock::Open() {
  if (opened_) return;
  opened_ = true;
  // Scales delays and durations alike: speed 2 gives 0.5, so a shackle delay of 0.4 becomes 0.2 s.
  // The floor of 0.1 avoids dividing by zero and limits the slowdown to ten times.
  const float pace = 1.f / std::max(animator ? animator->speed : 1.f, 0.1f);
  if (body) {
    Tweens::PunchRotation(*body, {0.f, 0.f, 14.f}, 0.45f * pace, 8, 0.6f);
    Tweens::PunchScale(*body, glm::vec3(0.18f), 0.4f * pace, 6, 0.8f).SetDelay(0.45f * pace);
  }
  if (shackle) {
    Tweens::AnchorPosY(*shackle, shackleRestY_ + shackleLift, 0.25f * pace)
        .SetDelay(shackleDelay * pace)
        .SetEase(Ease::OutBack);
    if (shackleSwing != 0.f)
      Tweens::LocalRotate(*shackle, {0.f, 0.f, shackleSwing}, 0.3f * pace)
          .SetDelay((shackleDelay + 0.15f) * pace)
          .SetEase(Ease::OutBack);
  }
  if (dropAway) {
    Tweens::AnchorPosY(*dropAway, kDrop, 0.5f * pace).SetDelay(0.5f * pace).SetEase(Ease::InBack);
    Tweens::Scale(*dropAway, 0.f, 0.5f * pace).SetDelay(0.55f * pace).SetEase(Ease::InQuad);
  }
  if (burst) {
    engine::ParticleSystem* particles = burst;
    Tweens::Delay(0.45f * pace).SetTarget(*this).OnComplete([particles] { particles->Play(); });
  }
}

}  // namespace SnapOpen

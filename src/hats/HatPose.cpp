/*
 * Plays a hat's pop and its return as tweens aimed at rest transforms recorded when the parts are
 * registered. Bind subscribes to the animator, whose changes reach OnParameter; that starts
 * PlayPop or PlayRest, and both stop the running tweens first. Targets come from the stored rest
 * values, not from the current ones, so interrupted pops do not add up to a drift. Parts must
 * therefore stand at rest when they are registered, and their nodes, held as plain pointers, must
 * outlive the motion.
 */
#include "hats/HatPose.h"

#include "hats/Hat.h"
#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::RotateMode;
using engine::Tweens;

void HatPose::Bind(engine::Animator& animator, engine::Node& shackle, engine::Node& hat, engine::Node& body) {
  // Binding again drops the earlier subscription first, so the previous animator can no longer
  // drive these parts.
  if (animator_) animator_->parameterChanged.RemoveListener(this, &HatPose::OnParameter);
  animator_ = &animator;
  animator.parameterChanged.AddListener(this, &HatPose::OnParameter);
  shackle_ = RestOf(shackle);
  hat_ = RestOf(hat);
  body_ = RestOf(body);
}

void HatPose::AddReveal(engine::Node& part, float delay) {
  // The scale has to be recorded before the part is shrunk to zero, or the pop would grow it back
  // to nothing.
  reveals_.push_back({RestOf(part), delay});
  part.localScale = glm::vec3(0.f);
}

void HatPose::AddSpinner(engine::Node& part, glm::vec3 turn, float seconds) {
  spinners_.push_back({RestOf(part), turn, seconds});
}

void HatPose::AddWobble(engine::Node& part, float degrees, float delay) {
  wobbles_.push_back({RestOf(part), degrees, delay});
}

HatPose::Rest HatPose::RestOf(engine::Node& node) {
  return {&node, node.localPosition, node.localEulerAngles, node.localScale};
}

void HatPose::OnParameter(const std::string& name) {
  if (name != Hat::kPoppedParameter || !animator_) return;
  const bool popped = animator_->GetBool(name);
  // A repeated value must not restart the motion. ShowPopped relies on this too: it sets popped_
  // before the animator's bool, so the resulting notice ends here instead of playing the pop.
  if (popped == popped_) return;
  popped_ = popped;
  if (popped) {
    PlayPop();
  } else {
    PlayRest();
  }
}

void HatPose::ShowPopped() {
  StopAll();
  popped_ = true;
  if (animator_) animator_->SetBool(Hat::kPoppedParameter, true);
  if (engine::Node* s = shackle_.node) {
    s->localPosition.y = shackle_.position.y + lift;
    s->localEulerAngles = shackle_.euler + glm::vec3(0.f, 0.f, swing);
  }
  if (engine::Node* h = hat_.node) {
    h->localPosition.y = hat_.position.y + hop;
    h->localEulerAngles = hat_.euler + glm::vec3(0.f, 0.f, tilt);
  }
}

void HatPose::StopAll() const {
  for (const Rest* part : {&shackle_, &hat_, &body_})
    if (part->node) Tweens::Kill(*part->node);
  for (const Reveal& r : reveals_) Tweens::Kill(*r.rest.node);
  for (const Spinner& s : spinners_) Tweens::Kill(*s.rest.node);
  for (const Wobble& w : wobbles_) Tweens::Kill(*w.rest.node);
}

void HatPose::PlayPop() {
  StopAll();
  const float d = duration;
  if (engine::Node* s = shackle_.node) {
    // The rise and the swing overlap: at a duration of 0.35 the shackle rises until 0.245 s and
    // swings from about 0.09 s to 0.44 s.
    Tweens::LocalMoveY(*s, shackle_.position.y + lift, d * 0.7f).SetEase(Ease::OutBack);
    Tweens::LocalRotate(*s, shackle_.euler + glm::vec3(0.f, 0.f, swing), d).SetDelay(d * 0.25f).SetEase(Ease::OutBack);
  }
  if (engine::Node* h = hat_.node) {
    Tweens::LocalMoveY(*h, hat_.position.y + hop, d).SetDelay(d * 0.2f).SetEase(Ease::OutBack);
    Tweens::LocalRotate(*h, hat_.euler + glm::vec3(0.f, 0.f, tilt), d * 1.2f).SetDelay(d * 0.3f).SetEase(Ease::OutBack);
  }
  if (engine::Node* b = body_.node) {
    // A punch swings around the scale it starts from, so a squash cut short by StopAll would
    // otherwise leave a distorted scale as the new base. Wobbles reset their angles below for the
    // same reason.
    b->localScale = body_.scale;
    Tweens::PunchScale(*b, squash, d * 1.4f, 7, 0.7f).SetDelay(d * 0.15f);
    if (turns != 0.f)
      Tweens::LocalRotate(*b, {0.f, 360.f * turns, 0.f}, d * 1.8f, RotateMode::LocalAxisAdd)
          .SetDelay(d * 0.2f)
          .SetEase(Ease::OutCubic);
  }
  // Reveals own their part's scale, spinners and wobbles its angles.
  for (const Reveal& r : reveals_)
    Tweens::Scale(*r.rest.node, r.rest.scale, d).SetDelay(r.delay).SetEase(Ease::OutBack);
  // These loop without end, so StopAll is what ends them, at whatever angle they have reached;
  // PlayRest then turns them back through Settle.
  for (const Spinner& s : spinners_)
    Tweens::LocalRotate(*s.rest.node, s.turn, s.seconds, RotateMode::LocalAxisAdd)
        .SetDelay(d * 0.3f)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
  for (const Wobble& w : wobbles_) {
    w.rest.node->localEulerAngles = w.rest.euler;
    Tweens::PunchRotation(*w.rest.node, {0.f, 0.f, w.degrees}, d * 2.2f, 6, 0.6f).SetDelay(w.delay);
  }
}

void HatPose::PlayRest() {
  StopAll();
  // The return is quicker than the pop: 0.35 becomes 0.28 s, and the revealed parts are gone after
  // about 0.2 s.
  const float d = duration * 0.8f;
  for (const Rest* part : {&shackle_, &hat_, &body_}) {
    if (!part->node) continue;
    Tweens::LocalMove(*part->node, part->position, d).SetEase(Ease::InOutQuad);
    Tweens::Scale(*part->node, part->scale, d).SetEase(Ease::InOutQuad);
    Settle(*part, d);
  }
  for (const Reveal& r : reveals_) Tweens::Scale(*r.rest.node, glm::vec3(0.f), d * 0.7f).SetEase(Ease::InBack);
  for (const Spinner& s : spinners_) Settle(s.rest, d);
  for (const Wobble& w : wobbles_) Settle(w.rest, d);
}

void HatPose::Settle(const Rest& part, float seconds) {
  Tweens::LocalRotate(*part.node, part.euler, seconds).SetEase(Ease::InOutQuad);
}

}  // namespace SnapOpen

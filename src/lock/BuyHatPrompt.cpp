/*
 * Slides the prompt in and out, with shown_ telling which way it last went.
 */
#include "lock/BuyHatPrompt.h"

#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void BuyHatPrompt::Awake() {
  if (dismissButton) dismissButton->onClick.AddListener([this] { SlideAway(); });
}

void BuyHatPrompt::Offer(bool offered) {
  if (offered) {
    SlideIn();
  } else {
    SlideAway();
  }
}

void BuyHatPrompt::SlideIn() {
  engine::Node& prompt = node();
  // A slide away still running would pull against this one.
  Tweens::Kill(prompt);
  shown_ = true;
  // The delays chain the steps: 1.2 by 0.1 s, 0.9 by 0.2 s, full size by 0.25 s.
  Tweens::Scale(prompt, 1.2f, 0.1f).SetEase(Ease::InOutQuad);
  Tweens::Scale(prompt, 0.9f, 0.1f).SetDelay(0.1f).SetEase(Ease::InOutQuad);
  Tweens::Scale(prompt, 1.f, 0.05f).SetDelay(0.2f).SetEase(Ease::InOutQuad);
  Tweens::AnchorPosX(prompt, shownX, 0.2f).SetDelay(0.2f).SetEase(Ease::InOutQuad);
}

void BuyHatPrompt::SlideAway() {
  if (!shown_) return;
  engine::Node& prompt = node();
  Tweens::Kill(prompt);
  shown_ = false;
  // The pop may have been stopped part-way, leaving the prompt too large or small.
  prompt.localScale = glm::vec3(1.f);
  Tweens::AnchorPosX(prompt, hiddenX, 0.2f).SetEase(Ease::InBack);
}

}  // namespace SnapOpen

/*
 * Turns a day's state into what its panel shows; Waiting and Collected both hide the button, and
 * only Collected shows the tick.
 */
#include "rewards/CalendarRewardPanel.h"

#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/CanvasGroup.h"

namespace SnapOpen {

namespace {
constexpr float kUpcomingAlpha = 0.5f;
}  // namespace

void CalendarRewardPanel::Show(State state) {
  state_ = state;
  const bool button = state == State::Collectable || state == State::Upcoming;
  if (collectButton) {
    collectButton->node().SetActive(button);
    collectButton->interactable = state == State::Collectable;
    // Other states set the alpha back to 1, so a panel that was upcoming does not stay faded once
    // collectable.
    if (auto* look = collectButton->node().GetComponent<engine::CanvasGroup>())
      look->alpha = state == State::Upcoming ? kUpcomingAlpha : 1.f;
  }
  if (collectedMark) collectedMark->SetActive(state == State::Collected);
}

}  // namespace SnapOpen

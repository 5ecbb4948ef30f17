// One day of the daily calendar: its collect button, the scene's `upcoming` object
// (never changed by code), and the marks this game adds: a tick once the reward was
// collected, and a faded look for a day whose reward was let go.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
class CanvasGroup;
class Node;
}  // namespace engine

class CalendarRewardPanel : public engine::Component {
 public:
  enum class State { Waiting, Collectable, Upcoming, Collected, Missed };

  engine::Button* collectButton = nullptr;
  engine::Node* upcoming = nullptr;
  engine::Node* collectedMark = nullptr;  // optional
  engine::CanvasGroup* group = nullptr;   // optional: fades a missed day

  // Shows the button, tick and fade of `state`; the button is wired by the calendar.
  void Show(State state);
  State state() const { return state_; }

 private:
  State state_ = State::Waiting;
};

}  // namespace SnapOpen

// One day of the daily calendar: its collect button, the scene's `upcoming` object
// (never changed by code), and a tick once the reward was collected. A day still to
// come shows its button faded, and the button does nothing.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
class Node;
}  // namespace engine

class CalendarRewardPanel : public engine::Component {
 public:
  enum class State { Waiting, Collectable, Upcoming, Collected };

  engine::Button* collectButton = nullptr;
  engine::Node* upcoming = nullptr;
  engine::Node* collectedMark = nullptr;  // optional

  // Shows the button, tick and fade of `state`; the button is wired by the calendar.
  void Show(State state);
  State state() const { return state_; }

 private:
  State state_ = State::Waiting;
};

}  // namespace SnapOpen

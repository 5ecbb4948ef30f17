// The buy-a-hat prompt of the game scene. After a round it pops and slides in from the
// left edge while a hat can be bought; it slides back out once one no longer can (a hat
// was just bought with the last of the stars) or when the player waves it away.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
}

class BuyHatPrompt : public engine::Component {
 public:
  engine::Button* dismissButton = nullptr;
  float shownX = 52.f;     // anchored x on screen
  float hiddenX = -420.f;  // anchored x off the left edge

  // After a round: pops in when a hat can be bought, else slides away.
  void Offer(bool canBuy);
  void SlideIn();
  void SlideAway();
  bool shown() const { return shown_; }

 protected:
  void Awake() override;

 private:
  bool shown_ = false;
};

}  // namespace SnapOpen

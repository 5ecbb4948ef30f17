// The buy-a-hat prompt of the game scene. After a round it pops and slides in from the
// left edge when the round's end offers a hat (InGameUI::OffersHat); it slides back out
// when a later round's end does not, once a purchase leaves too few stars for another,
// or when the player waves it away.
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

  // After a round: pops in when offered, else slides away.
  void Offer(bool offered);
  void SlideIn();
  void SlideAway();
  bool shown() const { return shown_; }

 protected:
  void Awake() override;

 private:
  bool shown_ = false;
};

}  // namespace SnapOpen

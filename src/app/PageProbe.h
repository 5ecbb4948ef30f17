// Tells the page hosting the game what a player would see, once a frame: whether the
// lock is playing and its needle is over the goal, the stars shown, and where the named
// buttons are drawn on top (in window pixels). The browser tests click by it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace SnapOpen {

class PageProbe : public engine::Component {
 public:
  std::vector<std::string> buttons;  // node names to locate

 protected:
  void Update(float) override;

 private:
  long frame_ = 0;
};

}  // namespace SnapOpen

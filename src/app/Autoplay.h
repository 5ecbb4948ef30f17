// Plays the player's lock unattended: starts each round after a short pause and taps
// at the moment the needle is over the goal — through the same key press a player
// would use, stamped with that moment (between frames where it falls between them), so
// it wins only by the game's own rules, at any speed and frame rate. It never presses
// through a panel shown over the game: it waits, and leaves the panel by its own way
// out (a close button) once that can be pressed. A match runs on beneath panels, and
// so does its autoplayer.
#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace SnapOpen {

class Autoplay : public engine::Component {
 public:
  // How the autoplayer presses at a moment of game time (now or before the next frame):
  // the game sends a key press to the lock's button.
  std::function<void(double time)> press;
  // How it chooses "retry" after a loss: the game presses the retry button.
  std::function<void()> retry;
  // How it leaves a panel over the game: the game presses the panel's way out when it
  // is on top and can be pressed; false when none can be pressed now.
  std::function<bool()> dismiss;
  float startDelay = 0.6f;

 protected:
  void Update(float deltaTime) override;

 private:
  void Press(double time);

  float readyFor_ = 0.f;
  bool pressed_ = false;  // a press is on its way, due at `pressAt_`
  double pressAt_ = 0.0;
};

}  // namespace SnapOpen

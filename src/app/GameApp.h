// The game program: sets the engine up with its services and scenes, runs the frame
// loop in a window or headless, and carries out autoplay, replay scripts and screenshots.
#pragma once

#include "app/GameOptions.h"

namespace SnapOpen {

class GameApp {
 public:
  explicit GameApp(GameOptions options) : options_(std::move(options)) {}
  // Runs until quit or the frame limit; returns the exit status. In the browser it
  // returns 0 once everything is set up: the page's frames run the rest.
  int Run();

 private:
  struct Session;
  GameOptions options_;
};

}  // namespace SnapOpen

/*
 * Turns a pattern into motor strengths and a duration, then sends them to each connected
 * controller in turn.
 */
#include "platform/haptics/Haptics.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace SnapOpen::engine {

GamepadHaptics::Rumble GamepadHaptics::RumbleFor(Pattern pattern) {
  switch (pattern) {
    case Pattern::Success: return {0x5000, 0xC000, 180};
    case Pattern::MediumImpact: return {0x7000, 0x3000, 45};
  }
  // Reached only by a value outside the enum; zero strengths mean no vibration.
  return {0, 0, 0};
}

void GamepadHaptics::Play(Pattern pattern) {
  spdlog::debug("haptic {}", pattern == Pattern::Success ? "success" : "medium impact");
  // Without the controller subsystem running, the call ends before any device is queried.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  const Rumble rumble = RumbleFor(pattern);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    // Joystick indices also cover devices SDL has no controller mapping for.
    if (!SDL_IsGameController(i)) continue;
    // Opening an open controller only takes another reference; close it again right away.
    if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
      SDL_GameControllerRumble(pad, rumble.low, rumble.high, rumble.milliseconds);
      SDL_GameControllerClose(pad);
    }
  }
}

}  // namespace SnapOpen::engine

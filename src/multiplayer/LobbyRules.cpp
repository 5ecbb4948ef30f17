/*
 * Computes the lobby's timings and texts from the arguments alone, keeping no state.
 */
#include "multiplayer/LobbyRules.h"

#include <array>
#include <cmath>

namespace SnapOpen {

float LobbyRules::SendOffDelay(int index) {
  static constexpr std::array<float, 10> kDelays{1.08f, .94f, .8f, .94f, 1.08f, 1.58f, 1.44f, 1.3f, 1.44f, 1.58f};
  return index >= 0 && index < static_cast<int>(kDelays.size()) ? kDelays[static_cast<std::size_t>(index)] : 0.f;
}

float LobbyRules::ConnectedPitch(int index) { return .65f + .05f * static_cast<float>(index); }

std::string LobbyRules::PlayersLine(int players) {
  return std::to_string(players) + " / " + std::to_string(kShownPlaces) + " PLAYERS";
}

std::string LobbyRules::CountdownLine(int count) { return "Starting in " + std::to_string(count); }

LobbyRules::Resume LobbyRules::ResumeAt(double remaining) {
  // Written as a negation so that NaN also ends the countdown.
  if (!(remaining > 0.0)) return {0, 0.f};
  // With 2.3 seconds left the count is 3 and the first step 0.3; two full seconds follow, so zero
  // falls on the end. Exactly 3.0 gives 3 and a full second.
  const int count = static_cast<int>(std::ceil(remaining));
  return {count, static_cast<float>(remaining - (count - 1))};
}

}  // namespace SnapOpen

// The lobby's numbers and lines, apart from its drawing: the send-off order, the
// rising pitch of arrivals, the texts, and how a countdown picks up from a known end.
#pragma once

#include <string>

namespace SnapOpen {

class LobbyRules {
 public:
  LobbyRules() = delete;

  static constexpr int kCountdownSeconds = 15;
  // The line always counts to ten, whatever the room's size.
  static constexpr int kShownPlaces = 10;
  static constexpr const char* kWaitingLine = "Waiting for players";

  // Seconds before the lock of place `index` leaves: 0 to 4 before 5 to 9, the middle of
  // each row first; 0 for any other index.
  static float SendOffDelay(int index);
  // "playerConnected" climbs with the place it fills.
  static float ConnectedPitch(int index);

  static std::string PlayersLine(int players);
  static std::string CountdownLine(int count);

  // A countdown to an end `remaining` seconds away, ticking on whole seconds of it:
  // the number to show now and the wait before the first tick (then one second each).
  struct Resume {
    int count = 0;
    float firstStep = 1.f;
    bool operator==(const Resume&) const = default;
  };
  static Resume ResumeAt(double remaining);
};

}  // namespace SnapOpen

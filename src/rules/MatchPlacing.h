// Who placed where in a match of humans and computers, from what the room knew: the
// seed (the computers' race), the humans' loss times, and the time now. Times are
// seconds after the start was published; the race itself begins a countdown later.
//
//   MatchEntry entry{seed, slots, {lostAfter, std::nullopt}};
//   if (auto placing = MatchPlacing(entry, 0, secondsSinceStart)) pay(*placing);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace SnapOpen::rules {

// From the published start to the race's first tick.
inline constexpr double kMatchCountdownSeconds = 10.0;

struct MatchEntry {
  std::int32_t seed = 0;
  int slots = 0;  // locks in the match; those the humans leave are the computers'
  // Each human's loss, seconds after the start; none while still in play.
  std::vector<std::optional<double>> humansOut;
};

// The opponent places of the computers: after the other humans', so the same on every
// client (0 is the first opponent place).
int FirstComputerSlot(int humans);

// The placing (1 is the winner) of human `who`, or none while the match cannot say
// yet. A human who never reported a loss counts as in play until every other lock is
// out (a win) or until no lock could have lasted longer.
std::optional<int> MatchPlacing(const MatchEntry& entry, std::size_t who, double now);

}  // namespace SnapOpen::rules

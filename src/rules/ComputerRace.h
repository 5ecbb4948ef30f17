// The race of a computer opponent in a match, as a pure function of the room's seed and
// the computer's slot, so that every client and the server put each computer out at the
// same moment on the room clock. Times are seconds after the race starts (the end of the
// countdown). Each slot has a generator of its own; its draws are tied to goal passes, so
// neither frame rate nor any other random use on a client changes a computer's race.
//
// The race models a match lock: the dial starts at one turn per 3.5 s and each passed
// goal makes the next turn 2% faster (never faster than 0.3 s); each goal lies a drawn
// distance beyond the last one, the dial turning back at every goal; a computer passes a
// goal when the dial is 16 degrees beyond it, and misses a pass with a chance that rises
// with the goals it has passed.
#pragma once

#include <cstdint>

namespace SnapOpen::rules {

// A computer always misses the goal after this many: every race has an end.
inline constexpr int kMaxComputerPasses = 200;

// The chance that a computer misses its next goal after `passes` goals, 0 to 1.
double ComputerMissChance(int passes);
// When the computer in `slot` (0 for the first opponent place) goes out.
double ComputerOutTime(std::int32_t seed, int slot);
// No computer's race lasts longer, whatever the seed and the slot; a lock still in play
// after it has outlasted every computer the lock's numbers allow.
double LongestRace();

}  // namespace SnapOpen::rules

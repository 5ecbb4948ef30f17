// The texts a placing is shown with in a match and on its results: the suffix, the
// player's own running placing, and the label an eliminated opponent leaves behind.
#pragma once

#include <string>

namespace SnapOpen {

// 1 "st", 2 "nd", 3 "rd", 4 or more "th", 0 or less nothing (not the teen-aware form).
std::string PlacingSuffix(int placing);
// The player's placing while the match runs: the number large, the suffix raised small.
std::string PositionText(int placing);
// The placing an eliminated opponent shows where its lock was.
std::string EliminationLabel(int placing);

}  // namespace SnapOpen

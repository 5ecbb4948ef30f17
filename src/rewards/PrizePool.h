// The prizes of the nine-lock reward event: nine codes drawn without replacement.
// Codes 1 to 4 pay stars, code 5 is a random hat. Pure rules on the engine's global
// random generator, so a seeded run draws the same prizes everywhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/RewardTables.h"

namespace SnapOpen {

class PrizePool {
 public:
  PrizePool() = delete;

  static constexpr int kHatPrize = rules::kEventHatPrize;

  // Empties `list`, adds 1, 1, 1, 2, 2, 2, 3, 4, 5 and shuffles it.
  static void Generate(std::vector<int>& list);
  // From the last entry down to the second, swaps each with one drawn before it.
  static void Shuffle(std::vector<int>& list);
  // Takes a uniformly drawn entry out of `list`; none when it is empty.
  static std::optional<int> Draw(std::vector<int>& list);

  // The stars of codes 1 to 4; 0 for any other.
  static int StarsOf(int code);
  // "5<SIZE=70%>\nSTARS" and so on for codes 1 to 4; empty for the hat and unknown codes.
  static std::string LabelOf(int code);
};

}  // namespace SnapOpen

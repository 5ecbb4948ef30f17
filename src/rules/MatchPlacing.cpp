#include "rules/MatchPlacing.h"

#include <algorithm>

#include "rules/ComputerRace.h"

namespace SnapOpen::rules {

int FirstComputerSlot(int humans) { return std::max(humans - 1, 0); }

std::optional<int> MatchPlacing(const MatchEntry& entry, std::size_t who, double now) {
  if (who >= entry.humansOut.size()) return std::nullopt;
  const int humans = static_cast<int>(entry.humansOut.size());
  // Every other lock's out time; none for a human still in play.
  std::vector<std::optional<double>> others;
  for (int slot = FirstComputerSlot(humans); slot < entry.slots - 1; ++slot)
    others.emplace_back(kMatchCountdownSeconds + ComputerOutTime(entry.seed, slot));
  for (std::size_t i = 0; i < entry.humansOut.size(); ++i)
    if (i != who) others.push_back(entry.humansOut[i]);

  const double longest = kMatchCountdownSeconds + LongestRace();
  std::optional<double> out = entry.humansOut[who];
  if (!out) {
    const bool othersOut = std::all_of(others.begin(), others.end(), [&](const auto& t) { return t && *t <= now; });
    if (othersOut) return 1;
    if (now < longest) return std::nullopt;
    out = longest;
  }
  // Ahead: every lock that went out later, and every human still in play.
  const auto ahead = std::count_if(others.begin(), others.end(), [&](const auto& t) { return !t || *t > *out; });
  return 1 + static_cast<int>(ahead);
}

}  // namespace SnapOpen::rules

/*
 * Turns modes into names and names back into modes through one table, where a mode's number is its
 * index.
 */
#include "lock/GameMode.h"

#include <array>
#include <cctype>

namespace SnapOpen {

namespace {
// The order must follow the enum, since both directions rely on the index.
constexpr std::array<std::string_view, kGameModeCount> kNames{"Classic", "Shifty", "Memory", "Sequence", "Endless"};
}

std::string_view GameModeName(GameMode mode) {
  auto i = static_cast<std::size_t>(mode);
  // A negative value becomes a huge index and also ends as "Unknown".
  return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

std::string ModeLabel(GameMode mode) {
  std::string label(GameModeName(mode));
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return label;
}

std::string ModeTitle(GameMode mode) { return ModeLabel(mode) + " MODE"; }

std::optional<GameMode> ParseGameMode(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    std::string_view n = kNames[i];
    // Equal lengths keep name[k] in range below and stop "Class" from matching "Classic".
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < n.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(name[k]));
    if (same) return static_cast<GameMode>(i);
  }
  return std::nullopt;
}

}  // namespace SnapOpen

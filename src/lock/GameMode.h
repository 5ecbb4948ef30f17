// The five single-player modes; also the index of the profile's level counters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SnapOpen {

enum class GameMode { Classic = 0, Shifty = 1, Memory = 2, Sequence = 3, Endless = 4 };

inline constexpr int kGameModeCount = 5;

// "Classic", "Shifty", ...: the names shown to players and sent with analytics events.
std::string_view GameModeName(GameMode mode);
// The name a mode is shown under everywhere: "CLASSIC"; with its word, "CLASSIC MODE".
std::string ModeLabel(GameMode mode);
std::string ModeTitle(GameMode mode);
// Sequence has no rules yet: it cannot be started.
constexpr bool IsPlayable(GameMode mode) { return mode != GameMode::Sequence; }
// Case-insensitive; nullopt for an unknown name.
std::optional<GameMode> ParseGameMode(std::string_view name);

}  // namespace SnapOpen

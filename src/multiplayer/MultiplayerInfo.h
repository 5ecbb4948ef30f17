// Room size and the reward paid for each placing of a match; the backend serves it as the
// title-data JSON "multiplayerInfo".
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace SnapOpen {

struct MultiplayerInfo {
  struct LeaderboardPayout {
    struct Positions {
      int x = 1;  // first placing paid, inclusive
      int y = 1;  // last placing paid, inclusive
    };
    Positions positions;
    int pointPayout = 0;
    int gemPayout = 0;
  };

  std::uint8_t maxPlayersPerRoom = 10;
  std::vector<LeaderboardPayout> payouts;

  // The row that pays `placing`, if any.
  std::optional<LeaderboardPayout> PayoutFor(int placing) const;
  // The row that pays `position`, else the last row; the table holds at least one.
  LeaderboardPayout GetPayout(int position) const;

  // Reads the title-data text; throws std::invalid_argument naming what is wrong.
  static MultiplayerInfo FromJson(const nlohmann::json& record);
  // The rewards used until the backend's arrive (and by a player who never connects): the
  // table the backend is seeded with (assets' title-data/multiplayerInfo.json). Unreadable,
  // a table that pays nothing, never other numbers.
  static MultiplayerInfo Default();
  // The last table the backend served that could be read, as kept on the device; else Default().
  static MultiplayerInfo LastGood();
  // Keeps `text` as the last good table when it reads as one; false (nothing kept) otherwise.
  static bool KeepIfGood(const std::string& text, MultiplayerInfo* read = nullptr);
  static constexpr const char* kPrefKey = "multiplayerInfo";
};

}  // namespace SnapOpen

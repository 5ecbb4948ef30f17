// What a match pays each placing: the title data "multiplayerInfo", read the same way
// by the game (to show it) and the server (to pay it).
//
//   {"maxPlayersPerRoom": 10,
//    "payouts": [{"positions": {"x": 1, "y": 1}, "pointPayout": 50, "gemPayout": 25}, ...]}
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace SnapOpen::rules {

struct PayoutTable {
  struct Row {
    int first = 1;  // placings first..last, inclusive
    int last = 1;
    int points = 0;
    int gems = 0;
  };

  int maxPlayersPerRoom = 10;
  std::vector<Row> rows;

  // Throws std::invalid_argument naming what is wrong: a missing or mistyped field,
  // placings outside 1..maxPlayersPerRoom or paid twice, a negative payout, no rows.
  static PayoutTable Parse(const nlohmann::json& record);
  std::optional<Row> For(int placing) const;
};

}  // namespace SnapOpen::rules

// What a match pays, decided by the server: the room service's record of the match,
// the computers' race drawn from its seed and the title data "multiplayerInfo" give each
// human's placing and its points and gems, paid once per player per match.
//
//   ClaimMatchPayout {"matchId": "5f0c…", "doubleGems": false}
//   -> {"matchId", "placing", "points", "gems", "gemsDoubled", "statistic": {"name", "value"},
//       "currencies": {"GM": balance}}
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "api/ApiSettings.h"
#include "api/Clock.h"
#include "store/StoreRecords.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

struct MatchRecord;

class MatchPayouts {
 public:
  MatchPayouts(const ApiSettings& settings, Clock clock) : settings_(settings), clock_(std::move(clock)) {}

  // Pays the player's placing, or answers what it paid before. `doubleGems` (after a
  // rewarded video) pays the placing's gems once more, once per match. Throws ApiError
  // for a claim the record does not support; nothing is paid then.
  nlohmann::json Claim(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args);

  // The room's record as the store keeps it.
  static MatchRow ToRow(const MatchRecord& record);

 private:
  nlohmann::json Answer(StoreTransaction& tx, const std::string& playerId, const std::string& matchId,
                        const MatchPayoutRow& paid);

  const ApiSettings& settings_;
  Clock clock_;
};

}  // namespace SnapOpen::server

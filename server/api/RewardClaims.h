// The rewards the server pays on its own records, not on the client's word: the daily
// calendar (which day is next and the last date claimed, per player) and the nine-lock
// reward event's prizes (once per pick of a milestone the stored progress has reached,
// only what the event's pool can still give; the hat drawn here). A claim that the
// records do not bear out is refused with ApiError::Refused.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "api/Clock.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

class RewardClaims {
 public:
  // How a claim pays: stars credited (the new balance), a hat granted, a container
  // opened ({"items": [container, drop]}); the economy does the paying.
  struct Payer {
    std::function<std::int64_t(StoreTransaction&, const std::string& playerId, std::int64_t stars,
                               const std::string& reason)>
        credit;
    std::function<nlohmann::json(StoreTransaction&, const std::string& playerId, const std::string& hatId)> grantHat;
    std::function<nlohmann::json(StoreTransaction&, const std::string& playerId, const std::string& containerId)>
        open;
  };

  RewardClaims(Clock clock, Payer payer) : clock_(std::move(clock)), payer_(std::move(payer)) {}

  // {"reward": day index 0-4, "date": "YYYY-MM-DD" (the local date it was collected on),
  //  "lastDate": the save's previous date, read only to seed a calendar the server has
  //  not kept yet}
  nlohmann::json ClaimDailyReward(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args);
  // {"mode": 0-3, "milestone": 5, 10, ..., "pick": 0-2, "prize": 1-5}
  nlohmann::json ClaimRewardEvent(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args);

 private:
  Clock clock_;
  Payer payer_;
};

}  // namespace SnapOpen::server

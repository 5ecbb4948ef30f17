// Each player's budget of what play can earn: stars and gems reported by the client,
// and the time of play that the level counters it stores stand for. A budget refills
// at the fastest rate the game can pay (a setting; by default worked out from the
// title data) from the account's creation, and holds `allowanceHours` of it, so a
// player back after days offline is paid at once and a script is not. Each use is one
// row read and written in the caller's transaction.
#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/ApiSettings.h"
#include "api/Clock.h"
#include "api/Metrics.h"
#include "rules/FastestPlay.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

class Allowance {
 public:
  Allowance(const ApiSettings& settings, Clock clock, Metrics& metrics)
      : settings_(settings), clock_(std::move(clock)), metrics_(metrics) {}

  struct Taken {
    std::int64_t paid = 0;
    std::int64_t deferred = 0;           // what did not fit, for the client to send again
    std::int64_t retryAfterSeconds = 0;  // when all of `deferred` will fit (0 when none is)
  };
  // Takes up to `amount` of a currency's budget; what does not fit is deferred.
  Taken TakeCurrency(StoreTransaction& tx, const std::string& playerId, const std::string& currency,
                     std::int64_t amount);
  // The level counters `wanted` raised from `stored` only as far as the budget of play
  // allows; `held` is set when some were held back.
  std::vector<int> RaiseLevels(StoreTransaction& tx, const std::string& playerId, const std::vector<int>& stored,
                               const std::vector<int>& wanted, bool& held);
  // {kind: {"available", "capacity", "perHour"}} as of now, for operators.
  nlohmann::json Describe(StoreTransaction& tx, const std::string& playerId);

 private:
  struct Budget {
    AllowanceRecord row;
    double perSecond = 0;  // 0: unlimited
    double capacityMilli = 0;
  };
  Budget Load(StoreTransaction& tx, const std::string& playerId, const std::string& kind);
  double PerSecond(StoreTransaction& tx, const std::string& kind);
  std::shared_ptr<const rules::FastestPlay> Fastest(StoreTransaction& tx);
  void Defer(StoreTransaction& tx, const std::string& playerId, const std::string& kind, const std::string& detail);

  const ApiSettings& settings_;
  Clock clock_;
  Metrics& metrics_;
  std::mutex mutex_;
  std::shared_ptr<const rules::FastestPlay> fastest_;
  std::int64_t fastestReadAt_ = 0;
};

}  // namespace SnapOpen::server

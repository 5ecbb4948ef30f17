// The player's own data and what is read about others: title data, user data,
// statistics, leaderboards and analytics events. Each call runs inside the request's
// one transaction.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "api/Allowance.h"
#include "api/ApiSettings.h"
#include "api/CatalogCache.h"
#include "api/Clock.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

class PlayerDataService {
 public:
  PlayerDataService(const ApiSettings& settings, Clock clock, Allowance& allowance)
      : settings_(settings), clock_(std::move(clock)), allowance_(allowance) {}

  nlohmann::json TitleData(StoreTransaction& tx);
  nlohmann::json UserData(StoreTransaction& tx, const std::string& playerId);
  // {"data": {key: string, or null to remove}}; answers the whole map afterwards.
  nlohmann::json UpdateUserData(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& body);
  // `names` empty: every statistic of the player.
  nlohmann::json Statistics(StoreTransaction& tx, const std::string& playerId, const std::vector<std::string>& names);
  nlohmann::json Leaderboard(StoreTransaction& tx, const std::string& statistic, std::int64_t start,
                             std::int64_t max);
  nlohmann::json LeaderboardAround(StoreTransaction& tx, const std::string& statistic, const std::string& playerId,
                                   std::int64_t max);
  // {"events": [{"name", "params": {name: number, boolean or string}, "time"}]}; the
  // whole batch is stored or, on any bad entry, none of it.
  nlohmann::json AddEvents(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& body);

 private:
  void RequireStatistic(StoreTransaction& tx, const std::string& name);
  // The params of one event as JSON text, checked for shape and size.
  std::string EventParams(const nlohmann::json& event, const std::string& name) const;

  // "currentLevels" as given, its counters raised no faster than play could raise them.
  std::string CheckedLevels(StoreTransaction& tx, const std::string& playerId, const std::string& given);

  const ApiSettings& settings_;
  Clock clock_;
  Allowance& allowance_;
  CatalogCache catalog_;
};

}  // namespace SnapOpen::server

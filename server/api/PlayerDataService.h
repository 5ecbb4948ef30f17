// The player's own data and what is read about others: title data, user data,
// statistics, leaderboards and analytics events.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "api/ApiSettings.h"
#include "api/CatalogCache.h"
#include "api/Clock.h"
#include "store/Store.h"

namespace SnapOpen::server {

class PlayerDataService {
 public:
  PlayerDataService(Store& store, const ApiSettings& settings, Clock clock)
      : store_(store), settings_(settings), clock_(std::move(clock)) {}

  nlohmann::json TitleData();
  nlohmann::json UserData(const std::string& playerId);
  // {"data": {key: string, or null to remove}}; answers the whole map afterwards.
  nlohmann::json UpdateUserData(const std::string& playerId, const nlohmann::json& body);
  // `names` empty: every statistic of the player.
  nlohmann::json Statistics(const std::string& playerId, const std::vector<std::string>& names);
  nlohmann::json Leaderboard(const std::string& statistic, std::int64_t start, std::int64_t max);
  nlohmann::json LeaderboardAround(const std::string& statistic, const std::string& playerId, std::int64_t max);
  nlohmann::json AddEvents(const std::string& playerId, const nlohmann::json& body);

 private:
  void RequireStatistic(StoreTransaction& tx, const std::string& name);

  Store& store_;
  const ApiSettings& settings_;
  Clock clock_;
  CatalogCache catalog_;
};

}  // namespace SnapOpen::server

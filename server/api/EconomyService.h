// Inventory, currencies and everything that moves them: catalogue purchases and the
// server functions. Each operation runs inside the caller's write transaction, so a
// charge and its grant commit together, with a ledger row for every balance change.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "api/Allowance.h"
#include "api/ApiSettings.h"
#include "api/CatalogCache.h"
#include "api/Clock.h"
#include "api/RewardClaims.h"
#include "store/Store.h"

namespace SnapOpen::server {

class EconomyService {
 public:
  static constexpr const char* kGemCurrency = "GM";
  static constexpr const char* kPointsStatistic = "MultiplayerPoints";

  EconomyService(const ApiSettings& settings, Clock clock, Allowance& allowance);

  nlohmann::json Inventory(StoreTransaction& tx, const std::string& playerId);
  // {"items": [{"itemId", "itemClass", "rarity", "prices": {code: price}}],
  //  "limits": {code: most one call may add}}: what the catalogue tells players, so the
  // game shows and sends the prices it charges and reports gains in amounts it accepts.
  nlohmann::json CatalogItems(StoreTransaction& tx);
  // {"items": [...]}: for a container, the container first and what it dropped second.
  nlohmann::json Purchase(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& body);
  // Adds to the player's MultiplayerPoints, the one way points are credited: a total
  // that would pass maxStatistic is refused (422 statistic_limit) and nothing changes.
  std::int64_t AddPoints(StoreTransaction& tx, const std::string& playerId, std::int64_t points);
  // A server function by name; 404 for an unknown one.
  nlohmann::json RunFunction(StoreTransaction& tx, const std::string& playerId, const std::string& name,
                             const nlohmann::json& args);
  // UpdateStatistic {"position": points}: the points a save owed from a match played before
  // the server paid matches, credited once per key (the request's Idempotency-Key) and only
  // until owedPointsUntil; after it, 410 owed_points_closed.
  nlohmann::json ClaimOwedPoints(StoreTransaction& tx, const std::string& playerId, const std::string& key,
                                 const nlohmann::json& args);
  // Grants hats by id: for operators (`admin player grant-hats`), never a player's call.
  nlohmann::json GrantHats(StoreTransaction& tx, const std::string& playerId, const std::vector<std::string>& ids);

 private:
  // The reward event's hat prize, claimed as ClaimRewardEvent claims it ({"mode",
  // "milestone", "pick"}): opened as a purchase would open it, without a charge.
  nlohmann::json WinRandomHat(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args);
  nlohmann::json BuyGemHat(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args);
  nlohmann::json UpdateUserCurrency(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args);

  nlohmann::json Grant(StoreTransaction& tx, const std::string& playerId, const CatalogItem& item,
                       std::map<std::string, std::string> customData);
  nlohmann::json Open(StoreTransaction& tx, const std::string& playerId, const Catalog& catalog,
                      const CatalogItem& container);
  std::int64_t Charge(StoreTransaction& tx, const std::string& playerId, const std::string& currency,
                      std::int64_t amount, const std::string& reason);
  std::int64_t Credit(StoreTransaction& tx, const std::string& playerId, const std::string& currency,
                      std::int64_t amount, const std::string& reason);
  std::int64_t CapFor(const std::string& currency) const;

  const ApiSettings& settings_;
  Clock clock_;
  Allowance& allowance_;
  CatalogCache catalog_;
  RewardClaims claims_;
};

}  // namespace SnapOpen::server

// The answers of the game backend as plain values, one record per kind of answer.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace SnapOpen::engine {

struct LoginResult {
  std::string playerId;
  bool newlyCreated = false;  // the account was made by this login
};

// Key to JSON text ("lockInfo", "multiplayerInfo", "currentBattlePass", ...).
using TitleData = std::map<std::string, std::string>;

struct PlayerProfile {
  std::string playerId;
  std::optional<std::string> displayName;  // none until the player has chosen one
};

struct UserDataRecord {
  std::string value;
};
using UserData = std::map<std::string, UserDataRecord>;

struct InventoryItem {
  std::string itemId;
  std::string itemInstanceId;
  std::string itemClass;
  std::map<std::string, std::string> customData;
};

struct Inventory {
  std::vector<InventoryItem> items;
  std::map<std::string, int> currencies;  // code ("SR", "GM") to balance
};

// An item of the backend's catalogue as players see it: its prices by currency code
// (none for items that are not sold).
struct CatalogEntry {
  std::string itemId;
  std::string itemClass;
  std::map<std::string, int> prices;
};

// The catalogue's answer: its items, and by currency code or statistic name the most
// one call may add ("SR", "GM", "MultiplayerPoints").
struct Catalog {
  std::vector<CatalogEntry> items;
  std::map<std::string, int> limits;
};

// What a purchase granted, in order: for a container, the container first and what
// it held second.
struct PurchaseResult {
  std::vector<InventoryItem> items;
};

// What a claimed reward paid: stars (0 for a hat), the star balance after it (when it
// paid stars) and the items it granted.
struct ClaimResult {
  int stars = 0;
  std::optional<int> starBalance;
  std::vector<InventoryItem> items;
};

// A server function's own answer, as it sent it.
struct FunctionResult {
  nlohmann::json result;
};

struct StatisticValue {
  std::string name;
  int value = 0;
};

struct LeaderboardEntry {
  std::optional<std::string> displayName;
  int position = 0;  // 0-based
  int value = 0;
  std::string playerId;
};

struct AnalyticsEvent {
  std::string name;
  nlohmann::json params = nlohmann::json::object();
  std::string time;  // as the game stamps it; empty for none
};

}  // namespace SnapOpen::engine

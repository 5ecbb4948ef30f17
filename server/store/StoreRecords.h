// Plain records that the store reads and writes. Times are milliseconds since the
// Unix epoch.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace SnapOpen::server {

struct PlayerRecord {
  std::string id;
  std::string deviceId;
  std::optional<std::string> displayName;
  std::int64_t createdAt = 0;
};

struct SessionRecord {
  std::string playerId;
  std::int64_t lastSeen = 0;
};

struct ItemRecord {
  std::string instanceId;
  std::string itemId;
  std::string itemClass;
  std::map<std::string, std::string> customData;
  std::int64_t grantedAt = 0;
};

struct LedgerRecord {
  std::string currency;
  std::int64_t delta = 0;
  std::string reason;
  std::int64_t at = 0;
};

struct StatisticRecord {
  std::string name;
  std::int64_t value = 0;
};

struct LeaderboardRecord {
  std::string playerId;
  std::optional<std::string> displayName;
  std::int64_t value = 0;
  std::int64_t position = 0;
};

// The first answer given for an idempotency key, replayed for its repeats.
struct StoredAnswer {
  std::string requestHash;
  int status = 0;
  std::string body;
};

struct CatalogRecord {
  std::int64_t revision = 0;
  std::string document;
};

struct EventRecord {
  std::string name;
  std::string params;  // a JSON object
  std::optional<std::string> clientTime;
  std::int64_t receivedAt = 0;
};

struct EventCount {
  std::string name;
  std::int64_t day = 0;  // days since 1970-01-01 (UTC) of arrival
  std::int64_t count = 0;
};

// A budget that refills with time: thousandths of a unit (a star, a gem, a second of
// play), as of `updatedAt`.
struct AllowanceRecord {
  std::string kind;
  std::int64_t milliAmount = 0;
  std::int64_t updatedAt = 0;
};

// The next daily reward a player may claim and the local date of the last one claimed.
struct CalendarRecord {
  int nextReward = 0;
  std::optional<std::string> lastClaimed;  // YYYY-MM-DD
};

struct RewardClaimRecord {
  int gameMode = 0;
  int milestone = 0;
  int pick = 0;
  int prize = 0;
  std::int64_t createdAt = 0;
};

// A claim the server refused, or a report it paid only in part (`deferred`).
struct ClaimRefusalRecord {
  std::string playerId;
  std::string kind;
  std::string detail;
  bool deferred = false;
  std::int64_t at = 0;
};

struct SuspectRecord {
  std::string playerId;
  std::optional<std::string> displayName;
  std::int64_t refused = 0;
  std::int64_t deferred = 0;
};

struct MigrationState {
  std::int64_t current = 0;  // highest version applied to the database
  std::int64_t latest = 0;   // highest version this build knows
  bool IsCurrent() const { return current == latest; }
};

// A match as its room recorded it. `members` is the JSON list
// [{"actor", "playerId", "out": seconds after the start or null}] in actor order.
struct MatchRow {
  std::string matchId;
  std::string room;
  std::int32_t seed = 0;
  int slots = 0;
  std::int64_t startedAt = 0;
  std::string members;
  int revision = 0;  // losses recorded: a later write never goes back on an earlier one
};

struct MatchPayoutRow {
  int placing = 0;
  std::int64_t points = 0;
  std::int64_t gems = 0;
  bool gemsDoubled = false;
  std::int64_t paidAt = 0;
};

struct RefusedClaimRecord {
  std::string claim;  // the request, as JSON
  std::string code;
  std::string reason;
  std::int64_t createdAt = 0;
};

}  // namespace SnapOpen::server

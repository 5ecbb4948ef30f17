// The data operations of the backend, run inside one transaction of the store. The
// same SQL serves SQLite and PostgreSQL. Balance changes are conditional updates, so
// two concurrent spends of one balance can never both pass the funds check.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/SqlConnection.h"
#include "store/StoreRecords.h"

namespace SnapOpen::server {

class StoreTransaction {
 public:
  StoreTransaction(SqlConnection& connection, bool writable) : sql_(connection), writable_(writable) {}
  // False in a read transaction that must not write (an SQLite reader).
  bool Writable() const { return writable_; }

  // Players
  std::optional<PlayerRecord> FindPlayer(const std::string& playerId);
  std::optional<PlayerRecord> FindPlayerByDevice(const std::string& deviceId);
  // False when the id or the device is taken (another login won the race).
  bool CreatePlayer(const PlayerRecord& player);
  void SetDisplayName(const std::string& playerId, const std::string& displayName);
  std::vector<PlayerRecord> ListPlayers(std::int64_t limit, std::int64_t offset);

  // Sessions, keyed by the hash of the ticket
  void CreateSession(const std::string& ticketHash, const std::string& playerId, std::int64_t now);
  std::optional<SessionRecord> FindSession(const std::string& ticketHash);
  void TouchSession(const std::string& ticketHash, std::int64_t now);
  void DeleteSession(const std::string& ticketHash);
  std::int64_t DeleteSessionsIdleSince(std::int64_t cutoff);
  std::int64_t CountSessionsActiveSince(std::int64_t cutoff);

  // Balances and their ledger
  std::map<std::string, std::int64_t> Balances(const std::string& playerId);
  // Adds `delta` (negative to spend) and writes the ledger row. Returns the new
  // balance, or nothing (and changes nothing) when it would leave [0, maximum].
  std::optional<std::int64_t> AddToBalance(const std::string& playerId, const std::string& currency,
                                           std::int64_t delta, std::int64_t maximum, const std::string& reason,
                                           std::int64_t now);
  std::int64_t LedgerSum(const std::string& playerId, const std::string& currency);
  std::vector<LedgerRecord> Ledger(const std::string& playerId);

  // Inventory, in the order granted
  void GrantItem(const std::string& playerId, const ItemRecord& item);
  std::vector<ItemRecord> Items(const std::string& playerId);

  // User data
  std::map<std::string, std::string> UserData(const std::string& playerId);
  void SetUserData(const std::string& playerId, const std::string& key, const std::string& value, std::int64_t now);
  void DeleteUserData(const std::string& playerId, const std::string& key);

  // Statistics and leaderboards: higher values first, then whoever got there first.
  // Nothing changes, and nothing is returned, when the total would pass `maximum`.
  std::optional<std::int64_t> AddToStatistic(const std::string& playerId, const std::string& name,
                                             std::int64_t delta, std::int64_t maximum, std::int64_t now);
  std::vector<StatisticRecord> Statistics(const std::string& playerId);
  std::vector<LeaderboardRecord> Leaderboard(const std::string& name, std::int64_t start, std::int64_t max);
  // 0-based position of the player on the board, nothing when not on it.
  std::optional<std::int64_t> Position(const std::string& name, const std::string& playerId);
  std::int64_t LeaderboardSize(const std::string& name);

  // Idempotency keys. Claiming inserts a placeholder; on PostgreSQL a second claim of
  // the same key waits until the first transaction ends.
  bool ClaimIdempotencyKey(const std::string& playerId, const std::string& key, const std::string& requestHash,
                           std::int64_t now);
  std::optional<StoredAnswer> FindAnswer(const std::string& playerId, const std::string& key);
  void StoreAnswer(const std::string& playerId, const std::string& key, int status, const std::string& body);
  std::int64_t DeleteAnswersOlderThan(std::int64_t cutoff);

  // Title data and catalogue
  std::map<std::string, std::string> TitleData();
  void SetTitleData(const std::string& key, const std::string& value, std::int64_t now);
  std::optional<CatalogRecord> Catalog();
  std::optional<std::int64_t> CatalogRevision();
  void SetCatalog(const std::string& document, std::int64_t now);

  // Rewrites a bookkeeping row as it stands: a write that changes nothing but fails
  // where the store cannot write (disk full, read-only files).
  void ProbeWrite();

  // Allowances, by kind ("SR", "GM", "play")
  std::optional<AllowanceRecord> FindAllowance(const std::string& playerId, const std::string& kind);
  std::vector<AllowanceRecord> Allowances(const std::string& playerId);
  void SetAllowance(const std::string& playerId, const AllowanceRecord& allowance);

  // The daily calendar and the reward-event prizes paid
  std::optional<CalendarRecord> Calendar(const std::string& playerId);
  void SetCalendar(const std::string& playerId, const CalendarRecord& calendar, std::int64_t now);
  std::vector<RewardClaimRecord> RewardClaims(const std::string& playerId, int gameMode, int milestone);
  void AddRewardClaim(const std::string& playerId, const RewardClaimRecord& claim);

  // Claims refused or deferred, newest first; and the players with refusals since a time.
  void AddClaimRefusal(const ClaimRefusalRecord& refusal);
  std::vector<ClaimRefusalRecord> ClaimRefusals(const std::string& playerId, std::int64_t limit);
  std::vector<SuspectRecord> Suspects(std::int64_t since, std::int64_t limit);

  // Analytics events
  void AddEvent(const std::string& playerId, const std::string& name, const std::string& params,
                const std::optional<std::string>& clientTime, std::int64_t now);
  std::int64_t CountEvents(const std::string& playerId);
  // Counts by name and day of arrival for events received at or after `since`.
  std::vector<EventCount> CountEventsByDay(std::int64_t since);
  // A player's events, oldest first.
  std::vector<EventRecord> PlayerEvents(const std::string& playerId, std::int64_t limit);

  // Matches and what they paid
  void SaveMatch(const MatchRow& match);
  std::optional<MatchRow> FindMatch(const std::string& matchId);
  std::optional<MatchPayoutRow> FindMatchPayout(const std::string& matchId, const std::string& playerId);
  // False when the player was paid for the match already.
  bool AddMatchPayout(const std::string& matchId, const std::string& playerId, const MatchPayoutRow& payout);
  void MarkGemsDoubled(const std::string& matchId, const std::string& playerId);
  // False when the player's owed points under this key were credited already.
  bool AddOwedPoints(const std::string& playerId, const std::string& key, std::int64_t points, std::int64_t now);
  void AddRefusedClaim(const std::string& playerId, const RefusedClaimRecord& claim);
  // A player's refused claims, newest first.
  std::vector<RefusedClaimRecord> RefusedClaims(const std::string& playerId, std::int64_t limit);

 private:
  SqlConnection& sql_;
  bool writable_;
};

}  // namespace SnapOpen::server

/*
 * Turns the backend's data operations into parameterised SQL on one borrowed connection and turns
 * the result rows back into plain records. No method here begins, commits or rolls back: the
 * caller runs several of them inside one transaction, and they take effect or vanish together.
 * Checks that must hold under concurrency sit inside the statement itself, as a WHERE condition or
 * an ON CONFLICT clause, and a RETURNING clause reports the outcome: no row back means that
 * nothing was written. Columns are read by position, so a SELECT list and the indexes that read it
 * must change together. Some methods depend on an earlier one, such as StoreAnswer on
 * ClaimIdempotencyKey and MarkGemsDoubled on AddMatchPayout.
 */
#include "store/StoreTransaction.h"

#include <nlohmann/json.hpp>

namespace SnapOpen::server {

namespace {

// Tests for NULL before reading, which keeps a missing value distinct from an empty text. OrNull
// is the opposite direction, used when binding.
std::optional<std::string> OptionalText(const SqlRow& row, std::size_t i) {
  if (row.IsNull(i)) return std::nullopt;
  return row.Text(i);
}

// Expects the columns id, device_id, display_name, created_at in exactly this order. FindPlayer,
// FindPlayerByDevice and ListPlayers share it, so a column added to one SELECT has to be added to
// all three.
PlayerRecord ReadPlayer(const SqlRow& row) {
  return {row.Text(0), row.Text(1), OptionalText(row, 2), row.Int(3)};
}

// An absent optional is bound as SQL NULL, so OptionalText reads it back as absent.
SqlValue OrNull(const std::optional<std::string>& text) {
  if (text) return *text;
  return nullptr;
}

}  // namespace

std::optional<PlayerRecord> StoreTransaction::FindPlayer(const std::string& playerId) {
  auto rows = sql_.Query("SELECT id, device_id, display_name, created_at FROM players WHERE id = $1", {playerId});
  if (rows.empty()) return std::nullopt;
  return ReadPlayer(rows[0]);
}

std::optional<PlayerRecord> StoreTransaction::FindPlayerByDevice(const std::string& deviceId) {
  auto rows =
      sql_.Query("SELECT id, device_id, display_name, created_at FROM players WHERE device_id = $1", {deviceId});
  if (rows.empty()) return std::nullopt;
  return ReadPlayer(rows[0]);
}

bool StoreTransaction::CreatePlayer(const PlayerRecord& player) {
  // ON CONFLICT names no column, so a clash on either the id or the device is absorbed instead of
  // raising an error. On PostgreSQL an error would abort the whole transaction, and the caller
  // could not go on to look up the player who got there first.
  auto rows = sql_.Query(
      "INSERT INTO players (id, device_id, display_name, created_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT DO NOTHING RETURNING id",
      {player.id, player.deviceId, OrNull(player.displayName), player.createdAt});
  // RETURNING yields a row only for a real insert, so an empty result means that the player was
  // not created.
  return !rows.empty();
}

void StoreTransaction::SetDisplayName(const std::string& playerId, const std::string& displayName) {
  sql_.Query("UPDATE players SET display_name = $2 WHERE id = $1", {playerId, displayName});
}

std::vector<PlayerRecord> StoreTransaction::ListPlayers(std::int64_t limit, std::int64_t offset) {
  std::vector<PlayerRecord> out;
  // The id breaks ties between players created in the same millisecond. Without it their order
  // could differ between two queries, and paging by offset could repeat one player and skip
  // another.
  for (const auto& row : sql_.Query("SELECT id, device_id, display_name, created_at FROM players "
                                    "ORDER BY created_at, id LIMIT $1 OFFSET $2",
                                    {limit, offset}))
    out.push_back(ReadPlayer(row));
  return out;
}

void StoreTransaction::CreateSession(const std::string& ticketHash, const std::string& playerId, std::int64_t now) {
  // $3 is bound once and used twice: a new session counts as last seen at the moment it was
  // created.
  sql_.Query("INSERT INTO sessions (token_hash, player_id, created_at, last_seen) VALUES ($1, $2, $3, $3)",
             {ticketHash, playerId, now});
}

std::optional<SessionRecord> StoreTransaction::FindSession(const std::string& ticketHash) {
  auto rows = sql_.Query("SELECT player_id, last_seen FROM sessions WHERE token_hash = $1", {ticketHash});
  if (rows.empty()) return std::nullopt;
  return SessionRecord{rows[0].Text(0), rows[0].Int(1)};
}

void StoreTransaction::TouchSession(const std::string& ticketHash, std::int64_t now) {
  // The last_seen < $2 condition keeps the time from going backwards when touches arrive out of
  // order. With 500 stored, a late touch of 400 matches no row and changes nothing, and neither
  // does a repeat of 500.
  sql_.Query("UPDATE sessions SET last_seen = $2 WHERE token_hash = $1 AND last_seen < $2", {ticketHash, now});
}

void StoreTransaction::DeleteSession(const std::string& ticketHash) {
  sql_.Query("DELETE FROM sessions WHERE token_hash = $1", {ticketHash});
}

std::int64_t StoreTransaction::DeleteSessionsIdleSince(std::int64_t cutoff) {
  // RETURNING gives one row per deleted session, so the size of the result is the number deleted.
  // The comparison is strict: a session last seen exactly at the cutoff stays, which matches the
  // >= in CountSessionsActiveSince.
  return static_cast<std::int64_t>(
      sql_.Query("DELETE FROM sessions WHERE last_seen < $1 RETURNING player_id", {cutoff}).size());
}

std::int64_t StoreTransaction::CountSessionsActiveSince(std::int64_t cutoff) {
  // COUNT without GROUP BY gives exactly one row even when nothing matches, so at(0) finds a row
  // here and in the other plain counts.
  return sql_.Query("SELECT COUNT(*) FROM sessions WHERE last_seen >= $1", {cutoff}).at(0).Int(0);
}

std::map<std::string, std::int64_t> StoreTransaction::Balances(const std::string& playerId) {
  std::map<std::string, std::int64_t> out;
  for (const auto& row : sql_.Query("SELECT currency, amount FROM balances WHERE player_id = $1", {playerId}))
    out[row.Text(0)] = row.Int(1);
  return out;
}

// Works in three steps: make sure that a balance row exists, change it under a condition, then
// record the change. This is the one method here that writes balances or ledger, which keeps a
// balance equal to the sum of its ledger rows.
std::optional<std::int64_t> StoreTransaction::AddToBalance(const std::string& playerId, const std::string& currency,
                                                           std::int64_t delta, std::int64_t maximum,
                                                           const std::string& reason, std::int64_t now) {
  // The UPDATE below can only match an existing row, so a currency the player has never held
  // starts at 0. An existing balance is left alone. The zero row remains when the change is then
  // refused, so Balances may list a currency at 0.
  sql_.Query("INSERT INTO balances (player_id, currency, amount) VALUES ($1, $2, 0) ON CONFLICT DO NOTHING",
             {playerId, currency});
  // The limits are tested in the same statement that changes the amount, so no other spend can
  // slip in between check and change. With a balance of 30 and a maximum of 100, a delta of -50
  // would give -20 and a delta of 80 would give 110; both match no row. A delta of -30 gives 0 and
  // passes.
  auto rows = sql_.Query(
      "UPDATE balances SET amount = amount + $3 "
      "WHERE player_id = $1 AND currency = $2 AND amount + $3 >= 0 AND amount + $3 <= $4 RETURNING amount",
      {playerId, currency, delta, maximum});
  if (rows.empty()) return std::nullopt;
  // Written only after the update succeeded, so a refused change leaves no trace in the ledger.
  sql_.Query("INSERT INTO ledger (player_id, currency, delta, reason, created_at) VALUES ($1, $2, $3, $4, $5)",
             {playerId, currency, delta, reason, now});
  return rows[0].Int(0);
}

std::int64_t StoreTransaction::LedgerSum(const std::string& playerId, const std::string& currency) {
  // SUM over no rows is NULL in SQL; COALESCE turns that into 0 for a player with no entries in
  // this currency.
  return sql_.Query("SELECT COALESCE(SUM(delta), 0) FROM ledger WHERE player_id = $1 AND currency = $2",
                    {playerId, currency})
      .at(0)
      .Int(0);
}

std::vector<LedgerRecord> StoreTransaction::Ledger(const std::string& playerId) {
  std::vector<LedgerRecord> out;
  for (const auto& row : sql_.Query(
           "SELECT currency, delta, reason, created_at FROM ledger WHERE player_id = $1 ORDER BY id", {playerId}))
    out.push_back({row.Text(0), row.Int(1), row.Text(2), row.Int(3)});
  return out;
}

void StoreTransaction::GrantItem(const std::string& playerId, const ItemRecord& item) {
  // The custom data is stored as one JSON object in a text column. dump() throws on text that is
  // not valid UTF-8, and it does so before the insert is sent.
  sql_.Query(
      "INSERT INTO items (instance_id, player_id, item_id, item_class, custom_data, granted_at) "
      "VALUES ($1, $2, $3, $4, $5, $6)",
      {item.instanceId, playerId, item.itemId, item.itemClass, nlohmann::json(item.customData).dump(),
       item.grantedAt});
}

std::vector<ItemRecord> StoreTransaction::Items(const std::string& playerId) {
  std::vector<ItemRecord> out;
  for (const auto& row : sql_.Query("SELECT instance_id, item_id, item_class, custom_data, granted_at FROM items "
                                    "WHERE player_id = $1 ORDER BY id",
                                    {playerId})) {
    ItemRecord item{row.Text(0), row.Text(1), row.Text(2), {}, row.Int(4)};
    // Reverses the dump() in GrantItem. The conversion accepts only an object whose values are all
    // strings; anything else in the column throws and fails the whole listing.
    item.customData = nlohmann::json::parse(row.Text(3)).get<std::map<std::string, std::string>>();
    out.push_back(std::move(item));
  }
  return out;
}

std::map<std::string, std::string> StoreTransaction::UserData(const std::string& playerId) {
  std::map<std::string, std::string> out;
  for (const auto& row : sql_.Query("SELECT data_key, value FROM user_data WHERE player_id = $1", {playerId}))
    out[row.Text(0)] = row.Text(1);
  return out;
}

void StoreTransaction::SetUserData(const std::string& playerId, const std::string& key, const std::string& value,
                                   std::int64_t now) {
  // In the conflict branch, excluded stands for the row that was about to be inserted, so an
  // existing key takes the new value and time. Writing the same value again still moves
  // updated_at.
  sql_.Query(
      "INSERT INTO user_data (player_id, data_key, value, updated_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (player_id, data_key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
      {playerId, key, value, now});
}

void StoreTransaction::DeleteUserData(const std::string& playerId, const std::string& key) {
  sql_.Query("DELETE FROM user_data WHERE player_id = $1 AND data_key = $2", {playerId, key});
}

std::optional<std::int64_t> StoreTransaction::AddToStatistic(const std::string& playerId, const std::string& name,
                                                             std::int64_t delta, std::int64_t maximum,
                                                             std::int64_t now) {
  // The limit inside the statement guards only the conflict branch, where a row already exists. A
  // first insert would bypass it, so a delta above the maximum is turned away here.
  if (delta > maximum) return std::nullopt;
  // Here statistics.value is the stored total and excluded.value is the delta. With 90 stored, a
  // maximum of 100 and a delta of 20, the sum of 110 fails the condition: the row keeps its value
  // and time, and RETURNING gives nothing. An accepted delta of 10 gives 100 and resets
  // updated_at, which decides ties on the leaderboard.
  auto rows = sql_.Query(
      "INSERT INTO statistics (player_id, name, value, updated_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (player_id, name) DO UPDATE SET value = statistics.value + excluded.value, "
      "updated_at = excluded.updated_at WHERE statistics.value + excluded.value <= $5 RETURNING value",
      {playerId, name, delta, now, maximum});
  if (rows.empty()) return std::nullopt;
  return rows[0].Int(0);
}

void StoreTransaction::ProbeWrite() {
  // The subquery narrows the update to the row with the highest version, and applied_at is set to
  // itself. The table must hold at least one migration for a row to be rewritten.
  sql_.Query("UPDATE schema_migrations SET applied_at = applied_at "
             "WHERE version = (SELECT MAX(version) FROM schema_migrations)");
}

std::vector<StatisticRecord> StoreTransaction::Statistics(const std::string& playerId) {
  std::vector<StatisticRecord> out;
  for (const auto& row :
       sql_.Query("SELECT name, value FROM statistics WHERE player_id = $1 ORDER BY name", {playerId}))
    out.push_back({row.Text(0), row.Int(1)});
  return out;
}

std::vector<LeaderboardRecord> StoreTransaction::Leaderboard(const std::string& name, std::int64_t start,
                                                             std::int64_t max) {
  std::vector<LeaderboardRecord> out;
  // OFFSET skips `start` rows, so the first row returned has that 0-based position: with start 20
  // the rows are numbered 20, 21, 22 and so on. Players with equal values still get different
  // positions.
  std::int64_t position = start;
  for (const auto& row :
       sql_.Query("SELECT s.player_id, p.display_name, s.value FROM statistics s JOIN players p ON p.id = s.player_id "
                  "WHERE s.name = $1 ORDER BY s.value DESC, s.updated_at ASC, s.player_id ASC LIMIT $2 OFFSET $3",
                  {name, max, start}))
    out.push_back({row.Text(0), OptionalText(row, 1), row.Int(2), position++});
  return out;
}

std::optional<std::int64_t> StoreTransaction::Position(const std::string& name, const std::string& playerId) {
  // Counts the rows that rank ahead of the player, so its conditions must mirror the ORDER BY in
  // Leaderboard: higher value, then earlier updated_at, then smaller player_id. For values 50, 40
  // and 40, the later of the two 40s has two rows ahead and gets position 2. The LEFT JOIN keeps
  // the leader's own row, where COUNT(s.player_id) ignores the NULL and gives 0.
  auto rows = sql_.Query(
      "SELECT COUNT(s.player_id) FROM statistics me LEFT JOIN statistics s ON s.name = me.name AND "
      "(s.value > me.value OR (s.value = me.value AND (s.updated_at < me.updated_at OR "
      "(s.updated_at = me.updated_at AND s.player_id < me.player_id)))) "
      "WHERE me.name = $1 AND me.player_id = $2 GROUP BY me.player_id",
      {name, playerId});
  // GROUP BY makes the query return no row for a player without this statistic. Without it the
  // count would come back as 0, the same as first place.
  if (rows.empty()) return std::nullopt;
  return rows[0].Int(0);
}

std::int64_t StoreTransaction::LeaderboardSize(const std::string& name) {
  return sql_.Query("SELECT COUNT(*) FROM statistics WHERE name = $1", {name}).at(0).Int(0);
}

bool StoreTransaction::ClaimIdempotencyKey(const std::string& playerId, const std::string& key,
                                           const std::string& requestHash, std::int64_t now) {
  // True only for the call that inserted the row. The placeholder has status 0 until StoreAnswer
  // fills it in, and it keeps the request hash so that a repeat can be compared with the first
  // request.
  return !sql_
              .Query(
                  "INSERT INTO idempotency (player_id, idem_key, request_hash, status, body, created_at) "
                  "VALUES ($1, $2, $3, 0, '', $4) ON CONFLICT DO NOTHING RETURNING status",
                  {playerId, key, requestHash, now})
              .empty();
}

std::optional<StoredAnswer> StoreTransaction::FindAnswer(const std::string& playerId, const std::string& key) {
  auto rows = sql_.Query("SELECT request_hash, status, body FROM idempotency WHERE player_id = $1 AND idem_key = $2",
                         {playerId, key});
  if (rows.empty()) return std::nullopt;
  return StoredAnswer{rows[0].Text(0), static_cast<int>(rows[0].Int(1)), rows[0].Text(2)};
}

void StoreTransaction::StoreAnswer(const std::string& playerId, const std::string& key, int status,
                                   const std::string& body) {
  // A plain update: the key must have been claimed first, otherwise no row matches and the answer
  // is not kept. The request hash and created_at stay as claimed, so DeleteAnswersOlderThan
  // measures age from the claim.
  sql_.Query("UPDATE idempotency SET status = $3, body = $4 WHERE player_id = $1 AND idem_key = $2",
             {playerId, key, static_cast<std::int64_t>(status), body});
}

std::int64_t StoreTransaction::DeleteAnswersOlderThan(std::int64_t cutoff) {
  return static_cast<std::int64_t>(
      sql_.Query("DELETE FROM idempotency WHERE created_at < $1 RETURNING status", {cutoff}).size());
}

std::map<std::string, std::string> StoreTransaction::TitleData() {
  std::map<std::string, std::string> out;
  for (const auto& row : sql_.Query("SELECT title_key, value FROM title_data")) out[row.Text(0)] = row.Text(1);
  return out;
}

void StoreTransaction::SetTitleData(const std::string& key, const std::string& value, std::int64_t now) {
  sql_.Query(
      "INSERT INTO title_data (title_key, value, updated_at) VALUES ($1, $2, $3) "
      "ON CONFLICT (title_key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
      {key, value, now});
}

std::optional<CatalogRecord> StoreTransaction::Catalog() {
  auto rows = sql_.Query("SELECT revision, document FROM catalog WHERE id = 1");
  if (rows.empty()) return std::nullopt;
  return CatalogRecord{rows[0].Int(0), rows[0].Text(1)};
}

std::optional<std::int64_t> StoreTransaction::CatalogRevision() {
  // Leaves the document out, so a caller can compare revisions without loading the whole
  // catalogue.
  auto rows = sql_.Query("SELECT revision FROM catalog WHERE id = 1");
  if (rows.empty()) return std::nullopt;
  return rows[0].Int(0);
}

void StoreTransaction::SetCatalog(const std::string& document, std::int64_t now) {
  // The catalogue is a single row with id 1. The first save gets revision 1, and later saves add
  // one to the stored revision inside the database, even when the document is the same.
  sql_.Query(
      "INSERT INTO catalog (id, revision, document, updated_at) VALUES (1, 1, $1, $2) "
      "ON CONFLICT (id) DO UPDATE SET revision = catalog.revision + 1, document = excluded.document, "
      "updated_at = excluded.updated_at",
      {document, now});
}

void StoreTransaction::AddEvent(const std::string& playerId, const std::string& name, const std::string& params,
                                const std::optional<std::string>& clientTime, std::int64_t now) {
  sql_.Query("INSERT INTO events (player_id, name, params, client_time, received_at) VALUES ($1, $2, $3, $4, $5)",
             {playerId, name, params, OrNull(clientTime), now});
}

std::int64_t StoreTransaction::CountEvents(const std::string& playerId) {
  return sql_.Query("SELECT COUNT(*) FROM events WHERE player_id = $1", {playerId}).at(0).Int(0);
}

std::vector<EventCount> StoreTransaction::CountEventsByDay(std::int64_t since) {
  std::vector<EventCount> out;
  // There are 86400000 milliseconds in a day, and integer division drops the remainder: 90000000
  // falls on day 1. Days therefore change at midnight UTC. When `since` lies within a day, that
  // first day counts only the events from then on.
  for (const auto& row : sql_.Query("SELECT name, received_at / 86400000 AS day, COUNT(*) FROM events "
                                    "WHERE received_at >= $1 GROUP BY name, day ORDER BY day, name",
                                    {since}))
    out.push_back({row.Text(0), row.Int(1), row.Int(2)});
  return out;
}

std::vector<EventRecord> StoreTransaction::PlayerEvents(const std::string& playerId, std::int64_t limit) {
  std::vector<EventRecord> out;
  // Ascending order with a limit keeps the oldest events, whereas RefusedClaims and ClaimRefusals
  // sort descending and keep the newest.
  for (const auto& row : sql_.Query("SELECT name, params, client_time, received_at FROM events WHERE player_id = $1 "
                                    "ORDER BY id LIMIT $2",
                                    {playerId, limit}))
    out.push_back({row.Text(0), row.Text(1), row.IsNull(2) ? std::nullopt : std::optional(row.Text(2)), row.Int(3)});
  return out;
}

void StoreTransaction::SaveMatch(const MatchRow& match) {
  // A later save replaces only the members and the revision; room, seed, slots and start time stay
  // as first stored. The condition drops stale writes without an error: with revision 3 stored, a
  // save at revision 2 changes nothing, while another at revision 3 overwrites.
  sql_.Query(
      "INSERT INTO matches (match_id, room, seed, slots, started_at, members, revision) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7) "
      "ON CONFLICT (match_id) DO UPDATE SET members = excluded.members, revision = excluded.revision "
      "WHERE matches.revision <= excluded.revision",
      {match.matchId, match.room, std::int64_t{match.seed}, std::int64_t{match.slots}, match.startedAt, match.members,
       std::int64_t{match.revision}});
}

std::optional<MatchRow> StoreTransaction::FindMatch(const std::string& matchId) {
  auto rows = sql_.Query("SELECT room, seed, slots, started_at, members, revision FROM matches WHERE match_id = $1",
                         {matchId});
  if (rows.empty()) return std::nullopt;
  const auto& r = rows[0];
  // The match id is not selected but copied from the argument, so the column indexes start at 0
  // with the room, one behind the fields of MatchRow.
  return MatchRow{matchId,           r.Text(0), static_cast<std::int32_t>(r.Int(1)), static_cast<int>(r.Int(2)),
                  r.Int(3),          r.Text(4), static_cast<int>(r.Int(5))};
}

std::optional<MatchPayoutRow> StoreTransaction::FindMatchPayout(const std::string& matchId,
                                                                const std::string& playerId) {
  auto rows = sql_.Query(
      "SELECT placed, points, gems, gems_doubled, paid_at FROM match_payouts WHERE match_id = $1 AND player_id = $2",
      {matchId, playerId});
  if (rows.empty()) return std::nullopt;
  const auto& r = rows[0];
  return MatchPayoutRow{static_cast<int>(r.Int(0)), r.Int(1), r.Int(2), r.Int(3) != 0, r.Int(4)};
}

bool StoreTransaction::AddMatchPayout(const std::string& matchId, const std::string& playerId,
                                      const MatchPayoutRow& payout) {
  // The pair of match and player admits one payout, and a second attempt inserts nothing and
  // returns false. A new row starts with gems_doubled at 0 whatever payout.gemsDoubled holds;
  // MarkGemsDoubled sets it afterwards.
  auto rows = sql_.Query(
      "INSERT INTO match_payouts (match_id, player_id, placed, points, gems, gems_doubled, paid_at) "
      "VALUES ($1, $2, $3, $4, $5, 0, $6) ON CONFLICT (match_id, player_id) DO NOTHING RETURNING placed",
      {matchId, playerId, std::int64_t{payout.placing}, payout.points, payout.gems, payout.paidAt});
  return !rows.empty();
}

bool StoreTransaction::AddOwedPoints(const std::string& playerId, const std::string& key, std::int64_t points,
                                     std::int64_t now) {
  // Records that the key was used but adds the points to no balance or statistic. The crediting
  // belongs in the same transaction, after a true result, so that the record and the points commit
  // or roll back together.
  return !sql_
              .Query(
                  "INSERT INTO owed_points (player_id, claim_key, points, paid_at) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (player_id, claim_key) DO NOTHING RETURNING points",
                  {playerId, key, points, now})
              .empty();
}

void StoreTransaction::MarkGemsDoubled(const std::string& matchId, const std::string& playerId) {
  // Sets only the flag; the gems column keeps the amount first recorded. Repeating the call has no
  // further effect, and nothing happens without a payout row.
  sql_.Query("UPDATE match_payouts SET gems_doubled = 1 WHERE match_id = $1 AND player_id = $2", {matchId, playerId});
}

void StoreTransaction::AddRefusedClaim(const std::string& playerId, const RefusedClaimRecord& claim) {
  // This table keeps the request itself with its code and reason. It is separate from
  // claim_refusals, which AddClaimRefusal writes and Suspects counts.
  sql_.Query("INSERT INTO refused_claims (player_id, claim, code, reason, created_at) VALUES ($1, $2, $3, $4, $5)",
             {playerId, claim.claim, claim.code, claim.reason, claim.createdAt});
}

std::vector<RefusedClaimRecord> StoreTransaction::RefusedClaims(const std::string& playerId, std::int64_t limit) {
  std::vector<RefusedClaimRecord> out;
  for (const auto& row : sql_.Query("SELECT claim, code, reason, created_at FROM refused_claims WHERE player_id = $1 "
                                    "ORDER BY id DESC LIMIT $2",
                                    {playerId, limit}))
    out.push_back({row.Text(0), row.Text(1), row.Text(2), row.Int(3)});
  return out;
}

std::optional<AllowanceRecord> StoreTransaction::FindAllowance(const std::string& playerId, const std::string& kind) {
  auto rows = sql_.Query("SELECT kind, milli_amount, updated_at FROM allowances WHERE player_id = $1 AND kind = $2",
                         {playerId, kind});
  if (rows.empty()) return std::nullopt;
  return AllowanceRecord{rows[0].Text(0), rows[0].Int(1), rows[0].Int(2)};
}

std::vector<AllowanceRecord> StoreTransaction::Allowances(const std::string& playerId) {
  std::vector<AllowanceRecord> out;
  for (const auto& row :
       sql_.Query("SELECT kind, milli_amount, updated_at FROM allowances WHERE player_id = $1 ORDER BY kind", {playerId}))
    out.push_back({row.Text(0), row.Int(1), row.Int(2)});
  return out;
}

void StoreTransaction::SetAllowance(const std::string& playerId, const AllowanceRecord& allowance) {
  // Amount and time are replaced together because the amount is only meaningful as of updatedAt.
  // No refill is worked out here: the caller passes the final figures.
  sql_.Query(
      "INSERT INTO allowances (player_id, kind, milli_amount, updated_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (player_id, kind) DO UPDATE SET milli_amount = excluded.milli_amount, updated_at = excluded.updated_at",
      {playerId, allowance.kind, allowance.milliAmount, allowance.updatedAt});
}

std::optional<CalendarRecord> StoreTransaction::Calendar(const std::string& playerId) {
  auto rows = sql_.Query("SELECT next_reward, last_claimed FROM calendars WHERE player_id = $1", {playerId});
  if (rows.empty()) return std::nullopt;
  return CalendarRecord{static_cast<int>(rows[0].Int(0)), OptionalText(rows[0], 1)};
}

void StoreTransaction::SetCalendar(const std::string& playerId, const CalendarRecord& calendar, std::int64_t now) {
  // Both calendar fields are overwritten, so a calendar without lastClaimed clears a stored date
  // to NULL.
  sql_.Query(
      "INSERT INTO calendars (player_id, next_reward, last_claimed, updated_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (player_id) DO UPDATE SET next_reward = excluded.next_reward, "
      "last_claimed = excluded.last_claimed, updated_at = excluded.updated_at",
      {playerId, std::int64_t{calendar.nextReward}, OrNull(calendar.lastClaimed), now});
}

std::vector<RewardClaimRecord> StoreTransaction::RewardClaims(const std::string& playerId, int gameMode,
                                                              int milestone) {
  std::vector<RewardClaimRecord> out;
  for (const auto& row : sql_.Query("SELECT game_mode, milestone, pick, prize, created_at FROM reward_claims "
                                    "WHERE player_id = $1 AND game_mode = $2 AND milestone = $3 ORDER BY pick",
                                    {playerId, std::int64_t{gameMode}, std::int64_t{milestone}}))
    out.push_back({static_cast<int>(row.Int(0)), static_cast<int>(row.Int(1)), static_cast<int>(row.Int(2)),
                   static_cast<int>(row.Int(3)), row.Int(4)});
  return out;
}

void StoreTransaction::AddRewardClaim(const std::string& playerId, const RewardClaimRecord& claim) {
  // A plain insert that, unlike AddMatchPayout, does not report whether the prize was paid before;
  // RewardClaims lists the picks already recorded for a milestone.
  sql_.Query(
      "INSERT INTO reward_claims (player_id, game_mode, milestone, pick, prize, created_at) "
      "VALUES ($1, $2, $3, $4, $5, $6)",
      {playerId, std::int64_t{claim.gameMode}, std::int64_t{claim.milestone}, std::int64_t{claim.pick},
       std::int64_t{claim.prize}, claim.createdAt});
}

void StoreTransaction::AddClaimRefusal(const ClaimRefusalRecord& refusal) {
  // `deferred` is stored as 1 or 0 rather than as a boolean, which lets Suspects add the column
  // up.
  sql_.Query(
      "INSERT INTO claim_refusals (player_id, kind, detail, deferred, created_at) VALUES ($1, $2, $3, $4, $5)",
      {refusal.playerId, refusal.kind, refusal.detail, std::int64_t{refusal.deferred ? 1 : 0}, refusal.at});
}

std::vector<ClaimRefusalRecord> StoreTransaction::ClaimRefusals(const std::string& playerId, std::int64_t limit) {
  std::vector<ClaimRefusalRecord> out;
  for (const auto& row : sql_.Query("SELECT player_id, kind, detail, deferred, created_at FROM claim_refusals "
                                    "WHERE player_id = $1 ORDER BY id DESC LIMIT $2",
                                    {playerId, limit}))
    out.push_back({row.Text(0), row.Text(1), row.Text(2), row.Int(3) != 0, row.Int(4)});
  return out;
}

std::vector<SuspectRecord> StoreTransaction::Suspects(std::int64_t since, std::int64_t limit) {
  std::vector<SuspectRecord> out;
  // Splits a player's rows into two totals: three refusals and two deferred reports give 3 and 2.
  // HAVING leaves out players who have only deferred reports, and it repeats the whole expression
  // because PostgreSQL does not accept an output alias there, though ORDER BY does. display_name
  // is in the GROUP BY because it is selected without an aggregate.
  for (const auto& row : sql_.Query(
           "SELECT r.player_id, p.display_name, SUM(CASE WHEN r.deferred = 0 THEN 1 ELSE 0 END) AS refused, "
           "SUM(r.deferred) AS deferred FROM claim_refusals r JOIN players p ON p.id = r.player_id "
           "WHERE r.created_at >= $1 GROUP BY r.player_id, p.display_name "
           "HAVING SUM(CASE WHEN r.deferred = 0 THEN 1 ELSE 0 END) > 0 "
           "ORDER BY refused DESC, r.player_id LIMIT $2",
           {since, limit}))
    out.push_back({row.Text(0), OptionalText(row, 1), row.Int(2), row.Int(3)});
  return out;
}

}  // namespace SnapOpen::server

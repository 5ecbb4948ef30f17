/*
 * Shares the list of rooms among server nodes through two tables, with each node writing only
 * under its own id except when it takes over or reserves a place. Heartbeat keeps this node's row
 * fresh, and lookups and claims compare the rows of nodes with Cutoff, so a crashed node's rooms
 * drop out without anybody deleting them. The methods are single statements apart from
 * JoinOrClaim, which runs in a transaction under a lock, and the startup and Leave clean-ups.
 */
#include "rooms/PostgresRoomRegistry.h"

#include "api/Clock.h"
#include "store/PostgresConnection.h"

namespace SnapOpen::server {

namespace {

// The advisory lock makes nodes that start together take turns, as concurrent CREATE TABLE IF NOT
// EXISTS statements can collide in PostgreSQL. It belongs to the session, so the script has to
// release it itself.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_lock(735002);
CREATE TABLE IF NOT EXISTS room_nodes (
  node_id TEXT PRIMARY KEY,
  url TEXT NOT NULL,
  seen_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS room_registry (
  name TEXT PRIMARY KEY,
  node_id TEXT NOT NULL,
  players INTEGER NOT NULL,
  max_players INTEGER NOT NULL,
  open INTEGER NOT NULL,
  visible INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS room_registry_node ON room_registry(node_id);
ALTER TABLE room_registry ADD COLUMN IF NOT EXISTS reserved_until BIGINT NOT NULL DEFAULT 0;
SELECT pg_advisory_unlock(735002);
)sql";

// The open and visible columns are integers, and the searches compare them with 1.
std::int64_t Flag(bool value) { return value ? 1 : 0; }

}  // namespace

PostgresRoomRegistry::PostgresRoomRegistry(const std::string& url, std::string nodeId, std::string publicUrl)
    : nodeId_(std::move(nodeId)), publicUrl_(std::move(publicUrl)), sql_(std::make_unique<PostgresConnection>(url, deadlines_)) {
  sql_->Script(kSchema);
  // An earlier run at this address held its rooms in memory: nobody can rejoin them.
  sql_->Query(
      "DELETE FROM room_registry WHERE node_id IN (SELECT node_id FROM room_nodes WHERE url = $1 AND node_id <> $2)",
      {publicUrl_, nodeId_});
  // Must come after the rooms are deleted, since that query finds them through these rows.
  sql_->Query("DELETE FROM room_nodes WHERE url = $1 AND node_id <> $2", {publicUrl_, nodeId_});
  Heartbeat();
}

PostgresRoomRegistry::~PostgresRoomRegistry() = default;

// A node is alive while its seen_at is greater than this. With a timeout of 10000 ms, at time
// 50000 a beat at 40001 counts and one at 40000 does not. The times come from the nodes' own
// clocks, so those must roughly agree.
std::int64_t PostgresRoomRegistry::Cutoff() const { return SystemMilliseconds() - kNodeTimeoutMs; }

void PostgresRoomRegistry::Heartbeat() {
  sql_->Query(
      "INSERT INTO room_nodes (node_id, url, seen_at) VALUES ($1, $2, $3) "
      "ON CONFLICT (node_id) DO UPDATE SET url = EXCLUDED.url, seen_at = EXCLUDED.seen_at",
      {nodeId_, publicUrl_, SystemMilliseconds()});
}

bool PostgresRoomRegistry::Claim(const std::string& room, const RoomListing& listing) {
  // A name held by a node that stopped beating is free again.
  const auto rows = sql_->Query(
      "INSERT INTO room_registry (name, node_id, players, max_players, open, visible) "
      "VALUES ($1, $2, $3, $4, $5, $6) "
      "ON CONFLICT (name) DO UPDATE SET node_id = EXCLUDED.node_id, players = EXCLUDED.players, "
      "max_players = EXCLUDED.max_players, open = EXCLUDED.open, visible = EXCLUDED.visible "
      "WHERE NOT EXISTS (SELECT 1 FROM room_nodes n WHERE n.node_id = room_registry.node_id AND n.seen_at > $7) "
      "RETURNING name",
      {room, nodeId_, std::int64_t{listing.players}, std::int64_t{listing.maxPlayers}, Flag(listing.open),
       Flag(listing.visible), Cutoff()});
  // RETURNING yields a row only if the name was inserted or taken over. A live holder blocks the
  // claim, even when that holder is this node.
  return !rows.empty();
}

// While a reservation lasts, the count may rise but not fall: if JoinOrClaim raised 3 to 4, an
// update saying 3 leaves 4, so the promised place is not given away twice. Once it has run out,
// the holder's count is written as it is.
void PostgresRoomRegistry::Update(const std::string& room, const RoomListing& listing) {
  sql_->Query(
      "UPDATE room_registry SET players = CASE WHEN reserved_until > $7 THEN GREATEST(players, $3) ELSE $3 END, "
      "max_players = $4, open = $5, visible = $6 WHERE name = $1 AND node_id = $2",
      {room, nodeId_, std::int64_t{listing.players}, std::int64_t{listing.maxPlayers}, Flag(listing.open),
       Flag(listing.visible), SystemMilliseconds()});
}

// The node id in the condition keeps a node that lost the name from deleting the new holder's row.
void PostgresRoomRegistry::Release(const std::string& room) {
  sql_->Query("DELETE FROM room_registry WHERE name = $1 AND node_id = $2", {room, nodeId_});
}

// Gives another node's address; a room held by this node or by one that stopped beating yields
// none.
std::optional<std::string> PostgresRoomRegistry::Find(const std::string& room) {
  const auto rows = sql_->Query(
      "SELECT n.url FROM room_registry r JOIN room_nodes n ON n.node_id = r.node_id "
      "WHERE r.name = $1 AND r.node_id <> $2 AND n.seen_at > $3",
      {room, nodeId_, Cutoff()});
  if (rows.empty()) return std::nullopt;
  return rows[0].Text(0);
}

// Reserves nothing, unlike JoinOrClaim, so the room may have filled up by the time the player
// arrives.
std::optional<RoomRegistry::Found> PostgresRoomRegistry::FindRandom(const std::string& avoidUrl) {
  const auto rows = sql_->Query(
      "SELECT r.name, n.url FROM room_registry r JOIN room_nodes n ON n.node_id = r.node_id "
      "WHERE r.node_id <> $1 AND n.seen_at > $2 AND n.url <> $3 "
      "AND r.open = 1 AND r.visible = 1 AND r.players < r.max_players "
      "ORDER BY random() LIMIT 1",
      {nodeId_, Cutoff(), avoidUrl});
  if (rows.empty()) return std::nullopt;
  return Found{rows[0].Text(0), rows[0].Text(1)};
}

RoomRegistry::Matched PostgresRoomRegistry::JoinOrClaim(const std::string& room, const RoomListing& listing,
                                                         bool mayJoin) {
  sql_->Begin(true);
  try {
    // One matchmaker at a time across the nodes, so two never open rooms side by side.
    sql_->Query("SELECT pg_advisory_xact_lock(735003)");
    // At most one of elsewhere and claimed is set. Neither being set means that no room was
    // joinable and that a live node holds the name.
    Matched matched;
    if (mayJoin) {
      const auto rows = sql_->Query(
          "SELECT r.name, n.url FROM room_registry r JOIN room_nodes n ON n.node_id = r.node_id "
          "WHERE r.node_id <> $1 AND n.seen_at > $2 AND r.open = 1 AND r.visible = 1 AND r.players < r.max_players "
          "ORDER BY random() LIMIT 1",
          {nodeId_, Cutoff()});
      if (!rows.empty()) {
        // The place stays counted for a while: the holding node's own count misses the
        // player until they arrive there.
        sql_->Query("UPDATE room_registry SET players = players + 1, reserved_until = $2 WHERE name = $1",
                    {rows[0].Text(0), SystemMilliseconds() + kReservationMs});
        matched.elsewhere = Found{rows[0].Text(0), rows[0].Text(1)};
      }
    }
    if (!matched.elsewhere) matched.claimed = Claim(room, listing);
    // Ending the transaction, here or in the rollback, also releases its advisory lock, so no
    // unlock is needed.
    sql_->Commit();
    return matched;
  } catch (...) {
    sql_->Rollback();
    throw;
  }
}

// Rooms go first: the clean-up at startup finds rooms through their node's row and would miss
// those whose row had gone.
void PostgresRoomRegistry::Leave() {
  sql_->Query("DELETE FROM room_registry WHERE node_id = $1", {nodeId_});
  sql_->Query("DELETE FROM room_nodes WHERE node_id = $1", {nodeId_});
}

}  // namespace SnapOpen::server

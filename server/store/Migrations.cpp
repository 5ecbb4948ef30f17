/*
 * Brings a database up to date from a built-in list of numbered SQL scripts, and reports how far a
 * database has got. The schema_migrations table holds one row per applied script, and its highest
 * version alone decides what still has to run. Apply opens a write transaction, creates that table
 * if needed, then runs and records each later script before committing them all together. State
 * and Applied only read, and treat a database without the table as one at version 0 with an empty
 * history.
 */
#include "store/Migrations.h"

#include <string_view>

namespace SnapOpen::server {

namespace {

struct Migration {
  // Compared with the highest recorded version to decide whether the script runs, so it must be
  // unique and above 0, the value that stands for an empty database.
  std::int64_t version;
  // Stored beside the version for people to read; no decision here depends on it.
  const char* name;
  const char* sql;  // {{ID}} becomes the engine's auto-increment key column
};

// Keep the entries in ascending order: Latest takes the last one, and Apply runs them as they
// stand. A schema change needs a new entry at the end, because a script whose version is already
// recorded is skipped and an edit to it would reach new databases only. A number slipped in below
// a database's current version would be skipped there too. Apart from the key marker, the same
// text runs on both engines.
constexpr Migration kMigrations[] = {
    {1, "initial schema", R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  display_name TEXT,
  created_at BIGINT NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  created_at BIGINT NOT NULL,
  last_seen BIGINT NOT NULL
);
CREATE INDEX sessions_last_seen ON sessions(last_seen);
CREATE TABLE balances (
  player_id TEXT NOT NULL REFERENCES players(id),
  currency TEXT NOT NULL,
  amount BIGINT NOT NULL CHECK (amount >= 0),
  PRIMARY KEY (player_id, currency)
);
CREATE TABLE ledger (
  id {{ID}},
  player_id TEXT NOT NULL REFERENCES players(id),
  currency TEXT NOT NULL,
  delta BIGINT NOT NULL,
  reason TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX ledger_player ON ledger(player_id, currency);
CREATE TABLE items (
  id {{ID}},
  instance_id TEXT NOT NULL UNIQUE,
  player_id TEXT NOT NULL REFERENCES players(id),
  item_id TEXT NOT NULL,
  item_class TEXT NOT NULL,
  custom_data TEXT NOT NULL,
  granted_at BIGINT NOT NULL
);
CREATE INDEX items_player ON items(player_id, id);
CREATE TABLE user_data (
  player_id TEXT NOT NULL REFERENCES players(id),
  data_key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, data_key)
);
CREATE TABLE statistics (
  player_id TEXT NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  value BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, name)
);
CREATE INDEX statistics_board ON statistics(name, value DESC, updated_at, player_id);
CREATE TABLE idempotency (
  player_id TEXT NOT NULL REFERENCES players(id),
  idem_key TEXT NOT NULL,
  request_hash TEXT NOT NULL,
  status INTEGER NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, idem_key)
);
CREATE INDEX idempotency_created ON idempotency(created_at);
CREATE TABLE title_data (
  title_key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE TABLE catalog (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  revision BIGINT NOT NULL,
  document TEXT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE TABLE events (
  id {{ID}},
  player_id TEXT NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  params TEXT NOT NULL,
  client_time TEXT,
  received_at BIGINT NOT NULL
);
CREATE INDEX events_player ON events(player_id);
)sql"},
    // The operators' summary reads events by day of arrival; a player's list in order.
    {2, "events by time", R"sql(
DROP INDEX events_player;
CREATE INDEX events_player ON events(player_id, id);
CREATE INDEX events_received ON events(received_at);
)sql"},
    // What the server pays on its own judgement: the budget of gains from play, each
    // player's daily calendar, the reward-event prizes paid, and the claims it refused.
    {3, "server-paid rewards", R"sql(
CREATE TABLE allowances (
  player_id TEXT NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL,
  milli_amount BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, kind)
);
CREATE TABLE calendars (
  player_id TEXT PRIMARY KEY REFERENCES players(id),
  next_reward INTEGER NOT NULL,
  last_claimed TEXT,
  updated_at BIGINT NOT NULL
);
CREATE TABLE reward_claims (
  player_id TEXT NOT NULL REFERENCES players(id),
  game_mode INTEGER NOT NULL,
  milestone INTEGER NOT NULL,
  pick INTEGER NOT NULL,
  prize INTEGER NOT NULL,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, game_mode, milestone, pick)
);
CREATE TABLE claim_refusals (
  id {{ID}},
  player_id TEXT NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL,
  detail TEXT NOT NULL,
  deferred INTEGER NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX claim_refusals_player ON claim_refusals(player_id, id);
CREATE INDEX claim_refusals_created ON claim_refusals(created_at);
)sql"},
    // The room service records each match so any node's backend pays its placings,
    // once per player, and keeps the claims it refused.
    {4, "match records", R"sql(
CREATE TABLE matches (
  match_id TEXT PRIMARY KEY,
  room TEXT NOT NULL,
  seed BIGINT NOT NULL,
  slots INTEGER NOT NULL,
  started_at BIGINT NOT NULL,
  members TEXT NOT NULL,
  revision INTEGER NOT NULL
);
CREATE TABLE match_payouts (
  match_id TEXT NOT NULL REFERENCES matches(match_id),
  player_id TEXT NOT NULL REFERENCES players(id),
  placed INTEGER NOT NULL,
  points BIGINT NOT NULL,
  gems BIGINT NOT NULL,
  gems_doubled INTEGER NOT NULL,
  paid_at BIGINT NOT NULL,
  PRIMARY KEY (match_id, player_id)
);
CREATE TABLE refused_claims (
  id {{ID}},
  player_id TEXT NOT NULL REFERENCES players(id),
  claim TEXT NOT NULL,
  code TEXT NOT NULL,
  reason TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX refused_claims_player ON refused_claims(player_id, id);
)sql"},
    // Points that saves owed from before the server paid matches, honoured once per key for
    // good: the idempotency answers that also hold the key are swept after a day.
    {5, "owed points", R"sql(
CREATE TABLE owed_points (
  player_id TEXT NOT NULL REFERENCES players(id),
  claim_key TEXT NOT NULL,
  points BIGINT NOT NULL,
  paid_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, claim_key)
);
)sql"},
};

// Replaces every marker in its own copy of the script. For SQLite, "id {{ID}}," becomes "id
// INTEGER PRIMARY KEY,"; any other dialect gets the identity column. The marker is six characters
// long, hence the 6 below, and neither replacement contains it, so searching again from the same
// position always ends.
std::string ForDialect(std::string sql, SqlDialect dialect) {
  const std::string_view id = dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY"
                                                            : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  for (auto at = sql.find("{{ID}}"); at != std::string::npos; at = sql.find("{{ID}}", at))
    sql.replace(at, 6, id);
  return sql;
}

// Harmless to repeat on each start. It has to come before CurrentVersion, whose query fails when
// the table does not exist.
void EnsureBookkeeping(SqlConnection& connection) {
  connection.Script(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "version BIGINT PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
}

// An aggregate without GROUP BY gives one row even for an empty table, so the first row is there
// to read; COALESCE turns its NULL maximum into 0.
std::int64_t CurrentVersion(SqlConnection& connection) {
  auto rows = connection.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return rows.at(0).Int(0);
}

// Lets the read-only calls look at a database that was never migrated without creating anything in
// it. On PostgreSQL only the current schema counts, so a table of the same name in another schema
// is not mistaken for this one.
bool HasBookkeeping(SqlConnection& connection) {
  const char* sql = connection.Dialect() == SqlDialect::Sqlite
                        ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'"
                        : "SELECT COUNT(*) FROM information_schema.tables "
                          "WHERE table_schema = current_schema() AND table_name = 'schema_migrations'";
  return connection.Query(sql).at(0).Int(0) > 0;
}

}  // namespace

std::int64_t Migrations::Latest() { return std::end(kMigrations)[-1].version; }

int Migrations::Apply(SqlConnection& connection, std::int64_t now) {
  connection.Begin(true);
  try {
    // The lock lasts until the transaction ends, so it must be taken inside it and before the
    // version is read. A second node waits here, then sees the first one's committed rows and
    // finds nothing left to apply.
    if (connection.Dialect() == SqlDialect::Postgres)
      connection.Query("SELECT pg_advisory_xact_lock(735001)");
    EnsureBookkeeping(connection);
    const std::int64_t current = CurrentVersion(connection);
    // With version 6 recorded and 5 the latest here, this throws before any script runs, and the
    // handler below rolls back.
    if (current > Latest())
      throw SqlError("the database schema is version " + std::to_string(current) + " but this build knows only up to " +
                         std::to_string(Latest()) + "; run a newer snapopen-server",
                     false);
    int applied = 0;
    for (const Migration& m : kMigrations) {
      // The version read before the loop is enough, as the list ascends: from version 3, entries 1
      // to 3 are skipped, 4 and 5 run, and the result is 2.
      if (m.version <= current) continue;
      // A migration holds several statements, which a prepared statement on PostgreSQL cannot, so
      // it goes through Script rather than Query.
      connection.Script(ForDialect(m.sql, connection.Dialect()));
      connection.Query("INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)",
                       {m.version, std::string(m.name), now});
      ++applied;
    }
    connection.Commit();
    return applied;
  } catch (...) {
    // Undoes the scripts already run in this call along with their rows, so a failure at version 5
    // also takes back version 4 and the next start begins from the same point.
    connection.Rollback();
    throw;
  }
}

MigrationState Migrations::State(SqlConnection& connection) {
  MigrationState state;
  state.latest = Latest();
  // A missing table and an empty one both give 0.
  state.current = HasBookkeeping(connection) ? CurrentVersion(connection) : 0;
  return state;
}

std::vector<AppliedMigration> Migrations::Applied(SqlConnection& connection) {
  std::vector<AppliedMigration> out;
  if (!HasBookkeeping(connection)) return out;
  for (const auto& row : connection.Query("SELECT version, name, applied_at FROM schema_migrations ORDER BY version"))
    out.push_back({row.Int(0), row.Text(1), row.Int(2)});
  return out;
}

}  // namespace SnapOpen::server

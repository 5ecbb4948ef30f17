#include "store/SqliteConnection.h"

#include <sqlite3.h>

namespace SnapOpen::server {

namespace {

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError("cannot open SQLite database " + path + ": " + message, false);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Other processes (the admin commands) may hold the write lock for a moment.
  sqlite3_busy_timeout(db_, 5000);
  // FULL syncs the log at every commit: an answered write survives a power cut too.
  Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteConnection::~SqliteConnection() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteConnection::Fail(int rc, std::string_view what) {
  throw SqlError(std::string(what) + ": " + sqlite3_errmsg(db_), IsBusy(rc));
}

sqlite3_stmt* SqliteConnection::Prepare(std::string_view sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &stmt, nullptr);
  if (rc != SQLITE_OK) Fail(rc, "prepare failed for \"" + std::string(sql) + "\"");
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

SqlRows SqliteConnection::Query(std::string_view sql, const SqlParams& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{stmt};

  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string name = "$" + std::to_string(i + 1);
    int index = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (index == 0) continue;  // a parameter this statement does not use
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(stmt, index);
          else if constexpr (std::is_same_v<T, std::int64_t>) return sqlite3_bind_int64(stmt, index, v);
          else return sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        },
        params[i]);
    if (rc != SQLITE_OK) Fail(rc, "bind failed");
  }

  SqlRows rows;
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(rc, "statement failed");
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::optional<std::string>> cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
        cells.emplace_back();
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        cells.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
      }
    }
    rows.emplace_back(std::move(cells));
  }
  return rows;
}

void SqliteConnection::Begin(bool write) { Script(write ? "BEGIN IMMEDIATE" : "BEGIN"); }

void SqliteConnection::Commit() { Script("COMMIT"); }

void SqliteConnection::Rollback() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void SqliteConnection::WatchWal() {
  Script("PRAGMA wal_autocheckpoint=0");
  // A restarted log is cut back to this size rather than left at its longest.
  Script("PRAGMA journal_size_limit=" + std::to_string(64 << 20));
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int frames) {
        static_cast<SqliteConnection*>(self)->walFrames_ = frames;
        return SQLITE_OK;
      },
      this);
}

void SqliteConnection::Checkpoint() {
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && !IsBusy(rc)) Fail(rc, "checkpoint failed");
}

void SqliteConnection::Script(std::string_view sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw SqlError("SQLite: " + message, IsBusy(rc));
  }
}

}  // namespace SnapOpen::server

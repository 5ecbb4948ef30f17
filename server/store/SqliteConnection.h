// A connection to an SQLite database file in WAL mode, with its prepared statements
// cached by text. Not shared between threads: the store leases it to one at a time.
#pragma once

#include <map>
#include <string>

#include "store/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace SnapOpen::server {

class SqliteConnection : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  SqlRows Query(std::string_view sql, const SqlParams& params) override;
  void Begin(bool write) override;
  void Commit() override;
  void Rollback() override;
  void Script(std::string_view sql) override;
  // False once an error has rolled the whole transaction back (a full disk, an I/O error).
  bool InTransaction() const;

  // For the writer: turns the automatic checkpoint off (a checkpointer does it) and
  // keeps the log's length after each commit for WalFrames().
  void WatchWal();
  int WalFrames() const { return walFrames_; }
  // One passive checkpoint: copies what no reader still needs, never waits for a lock.
  void Checkpoint();

 private:
  sqlite3_stmt* Prepare(std::string_view sql);
  [[noreturn]] void Fail(int rc, std::string_view what);

  sqlite3* db_ = nullptr;
  int walFrames_ = 0;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace SnapOpen::server

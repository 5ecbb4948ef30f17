// One open database connection that runs parameterised SQL. Statements use the
// placeholders $1, $2, ... on every engine, and every value travels as a bound
// parameter, never spliced into the text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SnapOpen::server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlParams = std::vector<SqlValue>;

// A result row; every cell arrives as text (or null) whatever its column type.
class SqlRow {
 public:
  explicit SqlRow(std::vector<std::optional<std::string>> cells) : cells_(std::move(cells)) {}
  bool IsNull(std::size_t i) const { return !cells_.at(i).has_value(); }
  const std::string& Text(std::size_t i) const;
  std::int64_t Int(std::size_t i) const;

 private:
  std::vector<std::optional<std::string>> cells_;
};

using SqlRows = std::vector<SqlRow>;

enum class SqlDialect { Sqlite, Postgres };

// Raised by a connection; `retryable` marks a conflict that a fresh attempt of the
// whole transaction may get past (a busy database, a serialisation failure).
class SqlError : public std::runtime_error {
 public:
  SqlError(const std::string& what, bool retryable) : std::runtime_error(what), retryable_(retryable) {}
  bool Retryable() const { return retryable_; }

 private:
  bool retryable_;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect Dialect() const = 0;
  virtual SqlRows Query(std::string_view sql, const SqlParams& params = {}) = 0;
  // Starts a transaction; a write transaction takes the write lock at once where the
  // engine has one, so two writers never deadlock on a lock upgrade.
  virtual void Begin(bool write) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Runs several statements without parameters (schema changes).
  virtual void Script(std::string_view sql) = 0;
};

}  // namespace SnapOpen::server

// The backend's storage. Work runs as a function over a StoreTransaction: it commits
// when the function returns and rolls back when it throws, and a transaction that
// meets a passing conflict (a busy database, a serialisation failure) runs again
// from the start, so the function must keep its effects inside the transaction.
// Implementations: SqliteStore (the default) and PostgresStore.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "store/ConnectionPool.h"
#include "store/Migrations.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

class Store {
 public:
  virtual ~Store() = default;

  // Opens the store at `url`: "sqlite:PATH" or "postgresql://..." ("postgres://" too).
  // Does not migrate.
  static std::unique_ptr<Store> Open(const std::string& url, std::size_t connections);

  template <class F>
  auto Write(F&& work) {
    return Transact(true, std::forward<F>(work));
  }
  template <class F>
  auto Read(F&& work) {
    return Transact(false, std::forward<F>(work));
  }

  int Migrate(std::int64_t now);
  MigrationState Migration();
  std::vector<AppliedMigration> AppliedMigrations();
  // Runs `work` in a write transaction of its own without waiting for it; a failure
  // is dropped. For upkeep that no answer depends on (a ticket's last use).
  virtual void WriteDetached(std::function<void(StoreTransaction&)> work);
  // True when a read is served from this process's own files and never waits on the
  // network, so it may run on a network thread.
  virtual bool ReadsAreLocal() const { return false; }
  // Transactions written and how many flushes made them durable (equal without group commit).
  struct WriteCounts {
    std::uint64_t writes = 0;
    std::uint64_t flushes = 0;
  };
  virtual WriteCounts Counts() const { return {}; }

  // True when the store can read and write: a write transaction that changes nothing
  // commits.
  bool Ping();
  // The store's address for logs and admin output, with any password removed.
  virtual std::string Describe() const = 0;
  virtual void Close() = 0;

 protected:
  virtual ConnectionPool::Lease Acquire(bool write) = 0;
  // Runs `work` in one transaction, again from the start after a passing conflict.
  virtual void Run(bool write, const std::function<void(StoreTransaction&)>& work);
  // Whether a read transaction may write too (PostgreSQL: every transaction can).
  virtual bool ReadsMayWrite() const { return false; }
  // Calls `attempt` until it succeeds, throws a lasting error or runs out of tries.
  static void Retrying(const std::function<void()>& attempt);

 private:
  template <class F>
  auto Transact(bool write, F&& work) {
    using R = std::invoke_result_t<F&, StoreTransaction&>;
    if constexpr (std::is_void_v<R>) {
      Run(write, [&](StoreTransaction& tx) { work(tx); });
    } else {
      std::optional<R> result;
      Run(write, [&](StoreTransaction& tx) { result.emplace(work(tx)); });
      return std::move(*result);
    }
  }
};

}  // namespace SnapOpen::server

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
  // True when a trivial query succeeds.
  bool Ping();
  // The store's address for logs and admin output, with any password removed.
  virtual std::string Describe() const = 0;
  virtual void Close() = 0;

 protected:
  virtual ConnectionPool::Lease Acquire(bool write) = 0;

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
  void Run(bool write, const std::function<void(StoreTransaction&)>& work);
};

}  // namespace SnapOpen::server

#include "store/Store.h"

#include <chrono>
#include <thread>

#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace SnapOpen::server {

std::unique_ptr<Store> Store::Open(const std::string& url, std::size_t connections) {
  if (url.starts_with("sqlite:")) {
    std::string path = url.substr(7);
    if (path.empty()) throw SqlError("the SQLite URL has no path: use sqlite:PATH", false);
    return std::make_unique<SqliteStore>(path, connections);
  }
  if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
    return std::make_unique<PostgresStore>(url, connections);
  throw SqlError("unknown store URL \"" + url + "\": use sqlite:PATH or postgresql://...", false);
}

void Store::Retrying(const std::function<void()>& attempt) {
  constexpr int kAttempts = 6;
  // No new attempt starts this long after the first: a store that stays away gets the
  // request answered (503) rather than held through every reconnect.
  constexpr std::chrono::seconds kWindow{1};
  const auto started = std::chrono::steady_clock::now();
  for (int tried = 1;; ++tried) {
    try {
      attempt();
      return;
    } catch (const SqlError& e) {
      if (!e.Retryable() || tried == kAttempts || std::chrono::steady_clock::now() - started > kWindow) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 << tried));
  }
}

void Store::Run(bool write, const std::function<void(StoreTransaction&)>& work) {
  Retrying([&] {
    auto connection = Acquire(write);
    try {
      connection->Begin(write);
      StoreTransaction tx(*connection, write || ReadsMayWrite());
      work(tx);
      connection->Commit();
    } catch (...) {
      // Commit is inside the try as well, so a conflict that shows only at commit is rolled back
      // before Retrying sees it.
      connection->Rollback();
      throw;
    }
  });
}

void Store::WriteDetached(std::function<void(StoreTransaction&)> work) {
  try {
    Run(true, work);
  } catch (const std::exception&) {
    // upkeep only: the next use tries again
  }
}

int Store::Migrate(std::int64_t now) { return Migrations::Apply(*Acquire(true), now); }

MigrationState Store::Migration() { return Migrations::State(*Acquire(false)); }

std::vector<AppliedMigration> Store::AppliedMigrations() { return Migrations::Applied(*Acquire(false)); }

bool Store::Ping() {
  try {
    Write([](StoreTransaction& tx) { tx.ProbeWrite(); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace SnapOpen::server

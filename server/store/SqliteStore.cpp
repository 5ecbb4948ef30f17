#include "store/SqliteStore.h"

#include "store/SqliteConnection.h"

namespace SnapOpen::server {

SqliteStore::SqliteStore(std::string path, std::size_t readers)
    : path_(std::move(path)),
      writer_(
          [this] {
            auto connection = std::make_unique<SqliteConnection>(path_);
            connection->WatchWal();
            return connection;
          },
          1),
      readers_([this] { return std::make_unique<SqliteConnection>(path_); }, readers == 0 ? 1 : readers) {
  Acquire(true);  // creates the file and switches it to WAL before any reader opens it
  checkpointer_ = std::make_unique<SqliteCheckpointer>(path_);
  group_ = std::make_unique<SqliteGroupWriter>(writer_, *checkpointer_);
}

ConnectionPool::Lease SqliteStore::Acquire(bool write) { return write ? writer_.Acquire() : readers_.Acquire(); }

void SqliteStore::Run(bool write, const std::function<void(StoreTransaction&)>& work) {
  if (!write) return Store::Run(false, work);
  Retrying([&] { group_->Apply(work); });
}

void SqliteStore::WriteDetached(std::function<void(StoreTransaction&)> work) { group_->Post(std::move(work)); }

Store::WriteCounts SqliteStore::Counts() const { return {group_->Writes(), group_->Groups()}; }

void SqliteStore::Close() {
  group_->Stop();
  checkpointer_->Stop();
  readers_.Close();
  writer_.Close();
}

}  // namespace SnapOpen::server

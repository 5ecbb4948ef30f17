#include "store/SqliteStore.h"

#include "store/SqliteConnection.h"

namespace SnapOpen::server {

SqliteStore::SqliteStore(std::string path, std::size_t readers)
    : path_(std::move(path)),
      writer_([this] { return std::make_unique<SqliteConnection>(path_); }, 1),
      readers_([this] { return std::make_unique<SqliteConnection>(path_); }, readers == 0 ? 1 : readers) {
  Acquire(true);  // creates the file and switches it to WAL before any reader opens it
}

ConnectionPool::Lease SqliteStore::Acquire(bool write) { return write ? writer_.Acquire() : readers_.Acquire(); }

void SqliteStore::Close() {
  readers_.Close();
  writer_.Close();
}

}  // namespace SnapOpen::server

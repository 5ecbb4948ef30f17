// The store in one SQLite file (WAL): one writer connection, so writes queue in the
// process instead of meeting a busy database, and a pool of readers beside it.
#pragma once

#include <string>

#include "store/Store.h"

namespace SnapOpen::server {

class SqliteStore : public Store {
 public:
  SqliteStore(std::string path, std::size_t readers);
  std::string Describe() const override { return "sqlite:" + path_; }
  void Close() override;

 protected:
  ConnectionPool::Lease Acquire(bool write) override;

 private:
  std::string path_;
  ConnectionPool writer_;
  ConnectionPool readers_;
};

}  // namespace SnapOpen::server

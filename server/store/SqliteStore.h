// The store in one SQLite file (WAL): one writer connection, driven by a group
// writer so concurrent writes share one transaction and one flush, a checkpointer
// that keeps the log short off the writer's thread, and a pool of readers beside it. Reads never wait on the network, so they may run on the
// server's network threads.
#pragma once

#include <memory>
#include <string>

#include "store/SqliteCheckpointer.h"
#include "store/SqliteGroupWriter.h"
#include "store/Store.h"

namespace SnapOpen::server {

class SqliteStore : public Store {
 public:
  SqliteStore(std::string path, std::size_t readers);
  std::string Describe() const override { return "sqlite:" + path_; }
  void Close() override;
  void WriteDetached(std::function<void(StoreTransaction&)> work) override;
  bool ReadsAreLocal() const override { return true; }
  WriteCounts Counts() const override;

 protected:
  ConnectionPool::Lease Acquire(bool write) override;
  void Run(bool write, const std::function<void(StoreTransaction&)>& work) override;

 private:
  std::string path_;
  ConnectionPool writer_;
  ConnectionPool readers_;
  std::unique_ptr<SqliteCheckpointer> checkpointer_;
  std::unique_ptr<SqliteGroupWriter> group_;
};

}  // namespace SnapOpen::server

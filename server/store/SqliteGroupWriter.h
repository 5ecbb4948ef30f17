// Group commit for the one SQLite writer: writes from concurrent requests queue here
// and a single thread applies them in a shared transaction, each in a savepoint of
// its own (a failing write rolls back only its own work), then commits the group with
// one flush. Apply returns only after the commit that holds its write, so an answered
// write is a durable one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "store/ConnectionPool.h"
#include "store/SqliteCheckpointer.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::server {

class SqliteGroupWriter {
 public:
  using Work = std::function<void(StoreTransaction&)>;

  // `writer` leases the write connection (an SqliteConnection watching its WAL) for
  // each group; `checkpointer` hears the log's length after each commit.
  SqliteGroupWriter(ConnectionPool& writer, SqliteCheckpointer& checkpointer, std::size_t maxGroup = 512);
  ~SqliteGroupWriter();
  SqliteGroupWriter(const SqliteGroupWriter&) = delete;
  SqliteGroupWriter& operator=(const SqliteGroupWriter&) = delete;

  // Runs `work` in the next group and waits until that group is durable; rethrows
  // what `work` threw, or the commit's failure.
  void Apply(const Work& work);
  // Queues `work` without waiting; its failure is dropped. For upkeep no answer needs.
  void Post(Work work);
  // Applies what is queued, then stops; later calls throw.
  void Stop();

  std::uint64_t Groups() const;
  std::uint64_t Writes() const;

 private:
  struct Job;
  void Loop();
  void Commit(std::deque<std::shared_ptr<Job>>& group);

  ConnectionPool& writer_;
  SqliteCheckpointer& checkpointer_;
  std::size_t maxGroup_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
  std::uint64_t groups_ = 0;
  std::uint64_t writes_ = 0;
  std::thread thread_;
};

}  // namespace SnapOpen::server

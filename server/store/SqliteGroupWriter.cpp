#include "store/SqliteGroupWriter.h"

#include <future>
#include <optional>
#include <utility>

#include "store/SqliteConnection.h"

namespace SnapOpen::server {

struct SqliteGroupWriter::Job {
  Work work;
  bool waited = false;
  std::promise<void> outcome;
  void Fail(std::exception_ptr error) {
    if (waited) outcome.set_exception(std::move(error));
  }
  void Succeed() {
    if (waited) outcome.set_value();
  }
};

SqliteGroupWriter::SqliteGroupWriter(ConnectionPool& writer, SqliteCheckpointer& checkpointer, std::size_t maxGroup)
    : writer_(writer), checkpointer_(checkpointer), maxGroup_(maxGroup), thread_([this] { Loop(); }) {}

SqliteGroupWriter::~SqliteGroupWriter() { Stop(); }

void SqliteGroupWriter::Apply(const Work& work) {
  auto job = std::make_shared<Job>();
  job->work = work;
  job->waited = true;
  auto outcome = job->outcome.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw SqlError("the store is closed", false);
    queue_.push_back(std::move(job));
  }
  queued_.notify_one();
  outcome.get();
}

void SqliteGroupWriter::Post(Work work) {
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  queued_.notify_one();
}

void SqliteGroupWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t SqliteGroupWriter::Groups() const {
  std::lock_guard lock(mutex_);
  return groups_;
}

std::uint64_t SqliteGroupWriter::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void SqliteGroupWriter::Loop() {
  for (;;) {
    std::deque<std::shared_ptr<Job>> group;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to apply
      // Whatever queued while the last group flushed goes into this one.
      while (!queue_.empty() && group.size() < maxGroup_) {
        group.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    Commit(group);
  }
}

void SqliteGroupWriter::Commit(std::deque<std::shared_ptr<Job>>& group) {
  std::vector<std::shared_ptr<Job>> applied;
  auto failAll = [&](const std::exception_ptr& error) {
    for (auto& job : applied) job->Fail(error);
    for (auto& job : group)
      if (job) job->Fail(error);
  };
  std::optional<ConnectionPool::Lease> lease;
  try {
    lease.emplace(writer_.Acquire());
  } catch (...) {
    failAll(std::current_exception());
    return;
  }
  auto& sql = static_cast<SqliteConnection&>(**lease);
  try {
    sql.Begin(true);
    for (auto& job : group) {
      sql.Query("SAVEPOINT request", {});
      try {
        StoreTransaction tx(sql, true);
        job->work(tx);
        sql.Query("RELEASE request", {});
        applied.push_back(std::move(job));
      } catch (...) {
        const auto error = std::current_exception();
        const bool groupAlive = sql.InTransaction();
        if (groupAlive) {
          sql.Query("ROLLBACK TO request", {});
          sql.Query("RELEASE request", {});
        }
        std::exchange(job, nullptr)->Fail(error);
        if (!groupAlive) {
          // The engine rolled the whole group back: the writes before this one are
          // gone too, and run again from the start.
          for (auto& lost : applied)
            lost->Fail(std::make_exception_ptr(SqlError("the write group was rolled back", true)));
          applied.clear();
          sql.Begin(true);
        }
      }
    }
    sql.Commit();
  } catch (...) {
    // BEGIN or COMMIT failed: nothing of the group is durable.
    sql.Rollback();
    failAll(std::current_exception());
    return;
  }
  {
    std::lock_guard lock(mutex_);
    ++groups_;
    writes_ += applied.size();
  }
  for (auto& job : applied) job->Succeed();
  checkpointer_.Committed(sql);
}

}  // namespace SnapOpen::server

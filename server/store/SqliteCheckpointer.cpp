#include "store/SqliteCheckpointer.h"

namespace SnapOpen::server {

SqliteCheckpointer::SqliteCheckpointer(const std::string& path, int soft, int hard)
    : connection_(path), soft_(soft), hard_(hard), thread_([this] { Loop(); }) {}

SqliteCheckpointer::~SqliteCheckpointer() { Stop(); }

void SqliteCheckpointer::Committed(SqliteConnection& writer) {
  const int frames = writer.WalFrames();
  std::unique_lock lock(mutex_);
  if (frames < soft_) {
    copied_ = false;
    return;
  }
  if (stopping_) return;
  if (requested_ || running_) {
    if (frames < hard_) return;
    passed_.wait(lock, [&] { return stopping_ || (!requested_ && !running_); });
  }
  if (!copied_) {
    requested_ = true;
    wake_.notify_one();
    return;
  }
  // No commit can come between this pass and the next group's first write, which
  // therefore starts the log again.
  copied_ = false;
  ++closings_;
  lock.unlock();
  try {
    writer.Checkpoint();
  } catch (const SqlError&) {
    // The next commit reports the failing disk; the log is copied at a later pass.
  }
}

void SqliteCheckpointer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  passed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t SqliteCheckpointer::Passes() const {
  std::lock_guard lock(mutex_);
  return passes_;
}

std::uint64_t SqliteCheckpointer::Closings() const {
  std::lock_guard lock(mutex_);
  return closings_;
}

void SqliteCheckpointer::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || requested_; });
    if (stopping_) return;
    requested_ = false;
    running_ = true;
    lock.unlock();
    try {
      connection_.Checkpoint();
    } catch (const SqlError&) {
      // A disk that fails here fails the writer's next commit too, which is answered.
    }
    lock.lock();
    running_ = false;
    copied_ = true;
    ++passes_;
    passed_.notify_all();
  }
}

}  // namespace SnapOpen::server

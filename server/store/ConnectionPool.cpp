/*
 * Connections leave the pool in a Lease and come back through its destructor, while opened_ counts
 * the idle, leased and still-opening ones together and so stays within size_.
 */
#include "store/ConnectionPool.h"

namespace SnapOpen::server {

ConnectionPool::Lease::~Lease() {
  if (connection_) pool_->Release(std::move(connection_));
}

ConnectionPool::ConnectionPool(Factory factory, std::size_t size) : factory_(std::move(factory)), size_(size) {}

ConnectionPool::Lease ConnectionPool::Acquire() {
  std::unique_lock lock(mutex_);
  if (!available_.wait_for(lock, kWaitLimit, [&] { return closed_ || !idle_.empty() || opened_ < size_; }))
    throw SqlError("every store connection stayed busy", false);
  if (closed_) throw SqlError("the store is closed", false);
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  // The slot is claimed before the lock is dropped, so a slow connect holds up no other caller and
  // racing callers cannot exceed size_; a failed open gives the slot back and wakes a waiter.
  ++opened_;
  lock.unlock();
  try {
    return Lease(*this, factory_());
  } catch (...) {
    std::lock_guard relock(mutex_);
    --opened_;
    available_.notify_one();
    throw;
  }
}

void ConnectionPool::Release(std::unique_ptr<SqlConnection> connection) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    --opened_;
    connection.reset();
  } else {
    idle_.push_back(std::move(connection));
  }
  available_.notify_one();
}

void ConnectionPool::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  opened_ -= idle_.size();
  idle_.clear();
  available_.notify_all();
}

}  // namespace SnapOpen::server

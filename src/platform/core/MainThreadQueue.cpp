/*
 * Guards the posted work with a mutex that is held only while the list is touched, not while the
 * work runs.
 */
#include "platform/core/MainThreadQueue.h"

namespace SnapOpen::engine {

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

std::size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    // Swapping the list out lets a work item call Post without deadlocking on this mutex.
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& work : batch) work();
  return batch.size();
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace SnapOpen::engine

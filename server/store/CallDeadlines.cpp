/*
 * One background thread sleeps until the nearest deadline in the shared map of watches, shuts down
 * the sockets that are overdue, and is woken by Arm or the destructor to look again.
 */
#include "store/CallDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace SnapOpen::server {

CallDeadlines::CallDeadlines() : thread_([this] { Run(); }) {}

CallDeadlines::~CallDeadlines() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::uint64_t CallDeadlines::Arm(int socket, Clock::duration limit) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = nextId_++;
  watches_.emplace(id, Watch{socket, Clock::now() + limit});
  changed_.notify_all();
  return id;
}

void CallDeadlines::Disarm(std::uint64_t id) {
  // Run holds this same mutex across its shutdown call, so once Disarm returns no late shutdown
  // can hit a descriptor number that the owner has closed.
  std::lock_guard lock(mutex_);
  watches_.erase(id);
}

void CallDeadlines::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto next = Clock::time_point::max();
    const auto now = Clock::now();
    for (auto& [id, watch] : watches_) {
      if (watch.fired) continue;
      if (watch.deadline <= now) {
        ::shutdown(watch.socket, SHUT_RDWR);
        watch.fired = true;
      } else {
        next = std::min(next, watch.deadline);
      }
    }
    if (next == Clock::time_point::max())
      changed_.wait(lock);
    else
      changed_.wait_until(lock, next);
  }
}

}  // namespace SnapOpen::server

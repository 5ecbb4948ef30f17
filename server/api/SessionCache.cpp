/*
 * Keeps session records by ticket hash under one mutex; Find also hands back entries past their
 * life, marked as not current, and leaves the caller to act on that.
 */
#include "api/SessionCache.h"

#include <iterator>

namespace SnapOpen::server {

std::optional<SessionCache::Lookup> SessionCache::Find(const std::string& ticketHash, std::int64_t now) {
  if (lifeMs_ <= 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(ticketHash);
  if (it == entries_.end()) return std::nullopt;
  const auto age = now - it->second.checkedAt;
  // A negative age, as after the clock was set back, counts as not current.
  return Lookup{it->second.session, age >= 0 && age < lifeMs_};
}

void SessionCache::Put(const std::string& ticketHash, const SessionRecord& session, std::int64_t now) {
  if (lifeMs_ <= 0) return;
  std::lock_guard lock(mutex_);
  if (entries_.size() >= capacity_ && !entries_.count(ticketHash)) {
    // A full cache first drops the entries past their life; if that frees no room, it starts again
    // from empty.
    for (auto it = entries_.begin(); it != entries_.end();)
      it = now - it->second.checkedAt >= lifeMs_ ? entries_.erase(it) : std::next(it);
    if (entries_.size() >= capacity_) entries_.clear();
  }
  entries_[ticketHash] = {session, now};
}

void SessionCache::Forget(const std::string& ticketHash) {
  std::lock_guard lock(mutex_);
  entries_.erase(ticketHash);
}

}  // namespace SnapOpen::server

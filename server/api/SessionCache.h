// Recently checked tickets, so most requests skip the store's session lookup. An entry
// is current only a short while: a ticket revoked or expired in the store (by another
// node, by an operator) stops working within that life. Past it the entry still
// remembers the last use this process wrote back, which may not have landed yet.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "store/StoreRecords.h"

namespace SnapOpen::server {

class SessionCache {
 public:
  // lifeMs 0 turns the cache off; `capacity` bounds the entries kept.
  SessionCache(std::int64_t lifeMs, std::size_t capacity) : lifeMs_(lifeMs), capacity_(capacity) {}

  struct Lookup {
    SessionRecord session;
    bool current = false;  // checked against the store within the entry's life
  };
  std::optional<Lookup> Find(const std::string& ticketHash, std::int64_t now);
  void Put(const std::string& ticketHash, const SessionRecord& session, std::int64_t now);
  void Forget(const std::string& ticketHash);

 private:
  struct Entry {
    SessionRecord session;
    std::int64_t checkedAt = 0;
  };
  std::int64_t lifeMs_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace SnapOpen::server

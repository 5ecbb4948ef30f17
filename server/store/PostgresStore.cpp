#include "store/PostgresStore.h"

#include "store/PostgresConnection.h"

namespace SnapOpen::server {

PostgresStore::PostgresStore(std::string url, std::size_t connections)
    : url_(std::move(url)),
      pool_([this] { return std::make_unique<PostgresConnection>(url_, deadlines_); }, connections == 0 ? 1 : connections) {
  Acquire(false);  // fail at start, not at the first request, when the database is unreachable
}

std::string PostgresStore::Describe() const {
  // postgresql://user:secret@host/db -> postgresql://user:***@host/db
  std::string out = url_;
  const auto scheme = out.find("://");
  const auto at = out.find('@', scheme == std::string::npos ? 0 : scheme + 3);
  if (scheme != std::string::npos && at != std::string::npos) {
    const auto colon = out.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  const auto query = out.find('?');
  if (query != std::string::npos && out.find("password", query) != std::string::npos) out.erase(query);
  return out;
}

ConnectionPool::Lease PostgresStore::Acquire(bool) { return pool_.Acquire(); }

void PostgresStore::Close() { pool_.Close(); }

}  // namespace SnapOpen::server

// The store in a PostgreSQL database, for several backend nodes over one database.
// Transactions run at READ COMMITTED; the money paths rely on conditional updates and
// row locks, not on the isolation level. Reads run without BEGIN and COMMIT, which at
// that level changes nothing they can see.
#pragma once

#include <string>

#include "store/CallDeadlines.h"
#include "store/Store.h"

namespace SnapOpen::server {

class PostgresStore : public Store {
 public:
  PostgresStore(std::string url, std::size_t connections);
  std::string Describe() const override;
  void Close() override;

 protected:
  ConnectionPool::Lease Acquire(bool write) override;
  bool ReadsMayWrite() const override { return true; }

 private:
  std::string url_;
  CallDeadlines deadlines_;  // before the pool: its connections use it
  ConnectionPool pool_;
};

}  // namespace SnapOpen::server

// The versioned schema. Each migration runs once, in order, inside one transaction
// with its bookkeeping row; on PostgreSQL an advisory lock keeps two starting nodes
// from migrating at the same time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/SqlConnection.h"
#include "store/StoreRecords.h"

namespace SnapOpen::server {

struct AppliedMigration {
  std::int64_t version = 0;
  std::string name;
  std::int64_t appliedAt = 0;
};

class Migrations {
 public:
  static std::int64_t Latest();
  // Applies every migration the database lacks; returns how many ran. Refuses a
  // database whose schema is newer than this build.
  static int Apply(SqlConnection& connection, std::int64_t now);
  static MigrationState State(SqlConnection& connection);
  static std::vector<AppliedMigration> Applied(SqlConnection& connection);
};

}  // namespace SnapOpen::server

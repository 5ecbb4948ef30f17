/*
 * Gives each test a store under a random name and removes it on destruction. SQLite gets a file in
 * a new folder; for PostgreSQL a short-lived connection creates a schema, and the URL makes that
 * schema the search path.
 */
#include "server/support/TestDatabase.h"

#include <cstdlib>

#include "api/Tokens.h"
#include "store/PostgresConnection.h"

namespace SnapOpen::server {

namespace {

std::string PostgresBase() {
  const char* url = std::getenv("SNAPOPEN_TEST_PG_URL");
  return url ? url : "";
}

}  // namespace

bool TestDatabase::PostgresAvailable() { return !PostgresBase().empty(); }

TestDatabase::TestDatabase(const std::string& kind) : kind_(kind) {
  folder_ = std::filesystem::temp_directory_path() / ("snapopen-test-" + Tokens::RandomHex(6));
  std::filesystem::create_directories(folder_);
  if (kind == "sqlite") {
    url_ = "sqlite:" + (folder_ / "store.db").string();
    return;
  }
  const std::string base = PostgresBase();
  // Both url_ and schema_ stay empty, so Available() is false and the destructor drops no schema.
  if (base.empty()) return;
  schema_ = "t_" + Tokens::RandomHex(6);
  for (char& c : schema_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  CallDeadlines deadlines;
  PostgresConnection admin(base, deadlines);
  admin.Script("CREATE SCHEMA " + schema_);
  // %3D is an encoded equals sign. The option is joined with & when the base URL already has a
  // query.
  url_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
}

TestDatabase::~TestDatabase() {
  if (!schema_.empty()) {
    try {
      CallDeadlines deadlines;
      PostgresConnection admin(PostgresBase(), deadlines);
      admin.Script("DROP SCHEMA " + schema_ + " CASCADE");
    } catch (const std::exception&) {
      // the cluster is already gone; nothing to clean
    }
  }
  // The error_code overload does not throw on file errors, which matters in a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace SnapOpen::server

// A store URL of its own for one test: an SQLite file in a temporary folder, or a
// fresh schema in the PostgreSQL cluster named by SNAPOPEN_TEST_PG_URL. Cleaned up
// on destruction.
#pragma once

#include <filesystem>
#include <string>

namespace SnapOpen::server {

class TestDatabase {
 public:
  // kind: "sqlite" or "postgres"
  explicit TestDatabase(const std::string& kind);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // False for "postgres" when no test cluster is running; the test should skip.
  bool Available() const { return !url_.empty(); }
  const std::string& Url() const { return url_; }
  const std::filesystem::path& Folder() const { return folder_; }

  static bool PostgresAvailable();

 private:
  std::string kind_;
  std::string url_;
  std::string schema_;
  std::filesystem::path folder_;
};

}  // namespace SnapOpen::server

// A connection to PostgreSQL through libpqxx, with every statement prepared once. A
// lost connection is reopened at the start of the next transaction.
#pragma once

#include <memory>
#include <string>

#include "store/SqlConnection.h"

namespace SnapOpen::server {

class PostgresConnection : public SqlConnection {
 public:
  explicit PostgresConnection(std::string url);
  ~PostgresConnection() override;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  SqlRows Query(std::string_view sql, const SqlParams& params) override;
  void Begin(bool write) override;  // a read runs its statements on their own
  void Commit() override;
  void Rollback() override;
  void Script(std::string_view sql) override;

 private:
  void Connect();

  struct Handles;  // the libpqxx connection and the open transaction
  std::string url_;
  std::unique_ptr<Handles> pq_;
};

}  // namespace SnapOpen::server

// A connection to PostgreSQL through libpqxx, with every statement prepared once. A
// lost connection is reopened at the start of the next transaction. No call waits
// without bound: connecting gives up after kConnectSeconds, a statement after
// kCallLimit (the server cancels it; a server too frozen to do so has the socket cut).
#pragma once

#include <memory>
#include <string>

#include "store/CallDeadlines.h"
#include "store/SqlConnection.h"

namespace SnapOpen::server {

class PostgresConnection : public SqlConnection {
 public:
  static constexpr int kConnectSeconds = 2;
  static constexpr std::chrono::seconds kCallLimit{3};

  PostgresConnection(std::string url, CallDeadlines& deadlines);
  ~PostgresConnection() override;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  SqlRows Query(std::string_view sql, const SqlParams& params) override;
  void Begin(bool write) override;  // a read runs its statements on their own
  void Commit() override;
  void Rollback() override;
  void Script(std::string_view sql) override;

 private:
  void Connect();
  // Runs a libpqxx call on the open connection under kCallLimit.
  template <class F>
  auto Timed(F&& call);

  struct Handles;  // the libpqxx connection and the open transaction
  std::string url_;
  CallDeadlines& deadlines_;
  std::unique_ptr<Handles> pq_;
};

}  // namespace SnapOpen::server

#include "store/PostgresConnection.h"

#include <pqxx/pqxx>
#include <unordered_map>

namespace SnapOpen::server {

namespace {

// Runs a libpqxx call and turns its failures into SqlError, marking the ones that a
// new attempt of the transaction can get past.
template <class F>
auto Guard(F&& f) {
  try {
    return f();
  } catch (const pqxx::broken_connection& e) {
    throw SqlError(std::string("PostgreSQL connection lost: ") + e.what(), true);
  } catch (const pqxx::sql_error& e) {
    const std::string& state = e.sqlstate();
    throw SqlError(std::string("PostgreSQL: ") + e.what(), state == "40001" || state == "40P01");
  } catch (const pqxx::in_doubt_error& e) {
    throw SqlError(std::string("PostgreSQL commit in doubt: ") + e.what(), false);
  } catch (const pqxx::failure& e) {
    throw SqlError(std::string("PostgreSQL: ") + e.what(), false);
  }
}

}  // namespace

struct PostgresConnection::Handles {
  std::unique_ptr<pqxx::connection> connection;
  std::unique_ptr<pqxx::transaction_base> transaction;
  // Statement text -> name of its prepared statement on this connection.
  std::unordered_map<std::string, std::string> prepared;
};

namespace {

// The URL with a connect timeout, unless it sets one itself.
std::string WithConnectTimeout(std::string url) {
  if (url.find("connect_timeout=") != std::string::npos) return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") +
         "connect_timeout=" + std::to_string(PostgresConnection::kConnectSeconds);
}

}  // namespace

PostgresConnection::PostgresConnection(std::string url, CallDeadlines& deadlines)
    : url_(WithConnectTimeout(std::move(url))), deadlines_(deadlines), pq_(std::make_unique<Handles>()) {
  Connect();
}

template <class F>
auto PostgresConnection::Timed(F&& call) {
  // The statement timeout ends a slow statement; the cut is for a server that cannot
  // even do that, so it comes a little later.
  return deadlines_.Within(pq_->connection->sock(), kCallLimit + std::chrono::seconds(1),
                           [&] { return Guard(std::forward<F>(call)); });
}

PostgresConnection::~PostgresConnection() {
  pq_->transaction.reset();
  pq_->connection.reset();
}

void PostgresConnection::Connect() {
  Guard([&] {
    pq_->prepared.clear();
    pq_->connection = std::make_unique<pqxx::connection>(url_);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kCallLimit);
    pqxx::nontransaction(*pq_->connection).exec("SET statement_timeout = " + std::to_string(limit.count()));
    return 0;
  });
}

SqlRows PostgresConnection::Query(std::string_view sql, const SqlParams& params) {
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (const auto* s = std::get_if<std::string>(&params[i])) {
      values[i] = s->c_str();
    } else if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
      texts[i] = std::to_string(*n);
      values[i] = texts[i].c_str();
    }
  }
  if (!pq_->transaction && (!pq_->connection || !pq_->connection->is_open())) Connect();
  return Timed([&] {
    // Each statement is parsed and planned once per connection.
    auto named = pq_->prepared.find(std::string(sql));
    if (named == pq_->prepared.end()) {
      const std::string name = "s" + std::to_string(pq_->prepared.size() + 1);
      pq_->connection->prepare(name, std::string(sql));
      named = pq_->prepared.emplace(std::string(sql), name).first;
    }
    pqxx::result result;
    if (pq_->transaction) {
      result = pq_->transaction->exec_prepared(named->second, pqxx::prepare::make_dynamic_params(values));
    } else {
      pqxx::nontransaction once(*pq_->connection);
      result = once.exec_prepared(named->second, pqxx::prepare::make_dynamic_params(values));
    }
    SqlRows rows;
    rows.reserve(result.size());
    for (const auto& row : result) {
      std::vector<std::optional<std::string>> cells;
      cells.reserve(row.size());
      for (const auto& field : row) {
        if (field.is_null()) cells.emplace_back();
        else cells.emplace_back(std::string(field.c_str(), field.size()));
      }
      rows.emplace_back(std::move(cells));
    }
    return rows;
  });
}

void PostgresConnection::Begin(bool write) {
  if (!pq_->connection || !pq_->connection->is_open()) Connect();
  // At READ COMMITTED every statement reads its own snapshot, in a transaction or not:
  // a read gains nothing from BEGIN and COMMIT but two round trips, so its statements
  // run on their own (a ticket refresh among them too).
  if (!write) return;
  Timed([&] {
    pq_->transaction = std::make_unique<pqxx::work>(*pq_->connection);
    return 0;
  });
}

void PostgresConnection::Commit() {
  auto transaction = std::move(pq_->transaction);
  if (!transaction) return;
  Timed([&] {
    transaction->commit();
    return 0;
  });
}

void PostgresConnection::Rollback() {
  auto transaction = std::move(pq_->transaction);
  if (!transaction) return;
  try {
    Timed([&] {
      transaction->abort();
      return 0;
    });
  } catch (const std::exception&) {
    // The connection is gone; the server has rolled the transaction back already.
  }
}

void PostgresConnection::Script(std::string_view sql) {
  Timed([&] {
    if (pq_->transaction) {
      pq_->transaction->exec(std::string(sql));
    } else {
      pqxx::nontransaction once(*pq_->connection);
      once.exec(std::string(sql));
    }
    return 0;
  });
}

}  // namespace SnapOpen::server

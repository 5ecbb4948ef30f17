// A fixed-size pool of database connections, opened on first need. Acquire blocks
// while every connection is leased, for kWaitLimit at most: a store whose calls hang
// must not hold every request behind them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "store/SqlConnection.h"

namespace SnapOpen::server {

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<SqlConnection>()>;
  static constexpr std::chrono::seconds kWaitLimit{5};

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    SqlConnection& operator*() const { return *connection_; }
    SqlConnection* operator->() const { return connection_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<SqlConnection> connection_;
  };

  ConnectionPool(Factory factory, std::size_t size);
  Lease Acquire();
  // Closes the idle connections; leased ones close as they come back.
  void Close();

 private:
  void Release(std::unique_ptr<SqlConnection> connection);

  Factory factory_;
  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  std::size_t opened_ = 0;
  bool closed_ = false;
};

}  // namespace SnapOpen::server

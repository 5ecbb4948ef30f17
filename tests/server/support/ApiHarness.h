// The API as a plain function over a seeded SQLite store, with a clock the test
// moves: for tests that need no socket (time-outs, random inputs).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "api/BackendApi.h"
#include "server/support/TestDatabase.h"

namespace SnapOpen::server {

class ApiHarness {
 public:
  explicit ApiHarness(ApiSettings settings);
  ~ApiHarness();

  HttpResponse Call(const std::string& method, const std::string& target, const std::string& body = "",
                    const std::string& ticket = "", const std::string& idempotencyKey = "");
  // Logs a device in; returns {playerId, ticket}.
  std::pair<std::string, std::string> Login(const std::string& deviceId);
  void Advance(std::int64_t milliseconds) { now_ += milliseconds; }
  Store& GetStore() { return *store_; }

 private:
  TestDatabase database_{"sqlite"};
  std::unique_ptr<Store> store_;
  std::int64_t now_ = 1'800'000'000'000;
  std::unique_ptr<BackendApi> api_;
};

}  // namespace SnapOpen::server

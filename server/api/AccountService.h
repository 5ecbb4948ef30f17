// Accounts and sessions: device login (creating the account when asked), tickets that
// expire after an idle time, and the player's display name.
#pragma once

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "api/ApiSettings.h"
#include "api/Clock.h"
#include "store/Store.h"

namespace SnapOpen::server {

class AccountService {
 public:
  struct Login {
    std::string playerId;
    std::string ticket;
    bool newlyCreated = false;
  };

  AccountService(Store& store, const ApiSettings& settings, Clock clock)
      : store_(store), settings_(settings), clock_(std::move(clock)) {}

  Login LoginWithDevice(const std::string& deviceId, bool createAccount);
  // The player the ticket belongs to; 401 when it is unknown or has gone idle.
  std::string Authenticate(const std::string& ticket);
  nlohmann::json Profile(const std::string& playerId);
  nlohmann::json SetDisplayName(const std::string& playerId, const std::string& displayName);
  std::int64_t LiveSessions();

 private:
  Store& store_;
  const ApiSettings& settings_;
  Clock clock_;
  std::atomic<std::int64_t> lastPurge_{0};
};

}  // namespace SnapOpen::server

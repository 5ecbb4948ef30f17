// Accounts and sessions: device login (creating the account when asked), tickets that
// expire after an idle time, and the player's display name. Tickets are checked
// inside the request's own transaction, through a short-lived cache.
#pragma once

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "api/ApiSettings.h"
#include "api/Clock.h"
#include "api/SessionCache.h"
#include "store/Store.h"

namespace SnapOpen::server {

class AccountService {
 public:
  struct Login {
    std::string playerId;
    std::string ticket;
    bool newlyCreated = false;
  };

  AccountService(Store& store, const ApiSettings& settings, Clock clock);

  Login LoginWithDevice(const std::string& deviceId, bool createAccount);
  // The player whose ticket hashes to `ticketHash`; 401 when it is unknown or has gone
  // idle. A ticket in use has its last use written back once a fraction of the idle
  // time has passed.
  std::string Authenticate(StoreTransaction& tx, const std::string& ticketHash);
  nlohmann::json Profile(StoreTransaction& tx, const std::string& playerId);
  // 400 for a name that is not short, printable, legible text.
  nlohmann::json SetDisplayName(StoreTransaction& tx, const std::string& playerId, const std::string& displayName);
  std::int64_t LiveSessions();
  // 400 for a name against the display-name rule (the room service's nicknames too).
  void CheckDisplayName(const std::string& displayName) const;

 private:
  std::int64_t TouchIntervalMs() const;

  Store& store_;
  const ApiSettings& settings_;
  Clock clock_;
  SessionCache sessions_;
  std::atomic<std::int64_t> lastPurge_{0};
};

}  // namespace SnapOpen::server

// The backend's tunable limits. Every one is a setting (flag and environment) with a
// safe default; a rate of 0 turns that rate limit off.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/backend/DisplayNameRule.h"

namespace SnapOpen::server {

struct ApiSettings {
  std::int64_t sessionIdleSeconds = 24 * 3600;
  std::int64_t idempotencyRetentionSeconds = 24 * 3600;
  // How long a checked ticket is trusted without asking the store again (0: never).
  std::int64_t sessionCacheMilliseconds = 2000;

  // Per-call caps of what a client may add to itself.
  std::int64_t maxStarsPerCall = 5000;
  std::int64_t maxGemsPerCall = 500;
  std::int64_t maxPointsPerCall = 1000;
  // Until when (milliseconds since the epoch, UTC) UpdateStatistic still credits the points
  // saves owed from matches played before the server paid them: 2027-04-03.
  std::int64_t owedPointsUntil = 1806710400000;
  // Clients hold balances and leaderboard values in 32-bit integers.
  std::int64_t maxBalance = 2147483647;
  std::int64_t maxStatistic = 2147483647;

  // The budget of stars and gems reported from play, refilled at these rates and holding
  // `allowanceHours` of them. Below 0: the fastest the game can pay, worked out from the
  // title data; 0: no budget.
  double starsPerHour = -1;
  double gemsPerHour = -1;
  // Seconds of play credited a second, for the level counters a player stores (0: no check).
  double playSpeed = 1;
  double allowanceHours = 7 * 24;

  // Requests per second, with bursts of twice the rate.
  double ratePerTicket = 20;
  double ratePerAddress = 200;

  std::size_t maxUserDataKeys = 100;
  std::size_t maxUserDataValueBytes = 16 * 1024;
  std::size_t maxDisplayNameLength = kMaxDisplayNameLength;  // characters; the game's name entry stops there
  std::size_t maxEventsPerCall = 50;
  std::size_t maxEventParams = 16;
  std::size_t maxEventParamsBytes = 1024;  // the params object as JSON text
};

}  // namespace SnapOpen::server

// The backend's HTTP API as a function from request to answer: routing, tickets,
// rate limits, idempotency keys, error bodies, metrics and the request log. Knows
// nothing of sockets, so tests can call Handle directly.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "api/AccountService.h"
#include "api/Allowance.h"
#include "api/ApiError.h"
#include "api/ApiSettings.h"
#include "api/Clock.h"
#include "api/EconomyService.h"
#include "api/MatchPayouts.h"
#include "api/Metrics.h"
#include "api/PlayerDataService.h"
#include "api/RateLimiter.h"
#include "api/ReadinessProbe.h"
#include "api/Router.h"
#include "http/HttpMessage.h"
#include "store/Store.h"

namespace SnapOpen::server {

class BackendApi {
 public:
  BackendApi(Store& store, ApiSettings settings, Clock clock = SystemMilliseconds);

  HttpResponse Handle(const HttpRequest& request);
  // True when the request's work never blocks (no store, or only a small read from
  // local files), so the network thread may run it without a hand-off.
  bool RunsInline(const HttpRequest& request) const;

  // While draining, /readyz answers 503 so a load balancer stops sending traffic.
  void SetDraining(bool draining) { draining_ = draining; }
  // Where /metrics learns the number of open connections.
  void SetConnectionCounter(std::function<std::size_t()> counter) { connections_ = std::move(counter); }
  // More Prometheus text for /metrics (the room service's).
  void SetMoreMetrics(std::function<std::string()> more) { moreMetrics_ = std::move(more); }
  // The sessions and names this API checks, for the room service's upgrades.
  AccountService& accounts() { return accounts_; }

 private:
  void AddRoutes();
  HttpResponse Dispatch(const HttpRequest& request, std::string& route, std::string& playerId);
  // Runs `work` in the request's write transaction; with an Idempotency-Key header a
  // repeat replays the first answer and a different body under the same key is a 409.
  HttpResponse Idempotent(const RouteCall& call, const std::function<nlohmann::json(StoreTransaction&)>& work);
  HttpResponse Ready();
  // A match payout; a claim the record does not support is answered with its error
  // and kept (the transaction still commits), so operators can list them.
  HttpResponse ClaimMatchPayout(const RouteCall& call, const nlohmann::json& args);
  // Whether the store reads, writes and holds the current schema; run by readiness_.
  HttpResponse StoreReadiness();
  // Keeps a refused claim for operators, in a transaction of its own: the claim's rolled back.
  void KeepRefusal(const std::string& playerId, const ApiError& error);

  Store& store_;
  ApiSettings settings_;
  Clock clock_;
  Metrics metrics_;
  Allowance allowance_;
  RateLimiter perTicket_;
  RateLimiter perAddress_;
  AccountService accounts_;
  EconomyService economy_;
  MatchPayouts matches_;
  PlayerDataService playerData_;
  Router router_;
  std::atomic<bool> draining_{false};
  std::function<std::size_t()> connections_;
  std::function<std::string()> moreMetrics_;
  // Last, so its thread stops before anything it uses goes.
  ReadinessProbe readiness_{[this] { return StoreReadiness(); }};
};

}  // namespace SnapOpen::server

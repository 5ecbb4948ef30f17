/*
 * Turns one HTTP request into one answer. Handle wraps Dispatch, maps exceptions to error bodies,
 * then adds the request id, metrics and log line. Dispatch finds the route, applies the address
 * limit, parses the body of write routes, checks the ticket and runs the handler that AddRoutes
 * registered. For ticketed routes, authentication and handler share a single store transaction,
 * reached through call.tx, so an exception from the handler abandons its writes. Handlers that
 * must not act twice go through Idempotent, which keeps the first answer in that same transaction.
 */
#include "api/BackendApi.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "api/ApiError.h"
#include "api/JsonInput.h"
#include "api/JsonLog.h"
#include "api/Tokens.h"

namespace SnapOpen::server {

namespace {

// Used both to register the route and, in Handle, to recognise a stored batch by its route
// pattern, so the two cannot drift apart.
constexpr std::string_view kEventsRoute = "/api/v1/events";
// A probe is answered within this, whatever the store does.
constexpr std::chrono::milliseconds kReadyDeadline{900};

// Invalid UTF-8 is replaced instead of making dump throw. Error messages can echo bytes from the
// request, such as the path in a 404, and Handle builds its error answers inside catch blocks,
// where a new exception would escape.
HttpResponse Json(int status, const nlohmann::json& body) {
  HttpResponse response;
  response.status = status;
  response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

HttpResponse ErrorResponse(const ApiError& error) {
  HttpResponse response = Json(error.Status(), {{"error", {{"code", error.Code()}, {"message", error.what()}}}});
  response.headers = error.Headers();
  return response;
}

std::optional<std::string> BearerTicket(const HttpRequest& request) {
  auto header = request.Header("authorization");
  if (!header) return std::nullopt;
  constexpr std::string_view kScheme = "Bearer ";
  // The size test comes first because std::equal reads as many characters from the header as the
  // scheme has; it also rejects a scheme with no ticket after it. The scheme is matched without
  // regard to case.
  if (header->size() <= kScheme.size() || !std::equal(kScheme.begin(), kScheme.end(), header->begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      }))
    return std::nullopt;
  std::string ticket = header->substr(kScheme.size());
  if (!JsonInput::IsIdentifier(ticket, 128)) return std::nullopt;
  return ticket;
}

std::int64_t QueryInteger(const RouteCall& call, const std::string& name, std::int64_t fallback, std::int64_t min,
                          std::int64_t max) {
  const auto it = call.query.find(name);
  if (it == call.query.end()) return fallback;
  std::int64_t value = 0;
  const auto& text = it->second;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects text with anything after the number: "10x" parses as 10 but stops short
  // of the end. An empty value fails too, and only an absent parameter gets the fallback.
  if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
    throw ApiError::BadRequest("the query parameter \"" + name + "\" must be an integer from " + std::to_string(min) +
                               " to " + std::to_string(max));
  return value;
}

// A caller's own id is kept when it is a plain identifier, so its logs and these can be matched;
// anything else is replaced by a random one and never reaches the log or the answer's header.
std::string RequestId(const HttpRequest& request) {
  auto given = request.Header("x-request-id");
  if (given && JsonInput::IsIdentifier(*given, 64)) return *given;
  return Tokens::RandomHex(8);
}

}  // namespace

// Members are built in the order the header declares them, not the order listed here. allowance_
// keeps references to settings_ and metrics_, so both must stay declared before it. Each rate
// limiter takes its rate and a burst of twice that: 20 a second allows 40 at once.
BackendApi::BackendApi(Store& store, ApiSettings settings, Clock clock)
    : store_(store),
      settings_(settings),
      clock_(std::move(clock)),
      allowance_(settings_, clock_, metrics_),
      perTicket_(settings_.ratePerTicket, settings_.ratePerTicket * 2),
      perAddress_(settings_.ratePerAddress, settings_.ratePerAddress * 2),
      accounts_(store_, settings_, clock_),
      economy_(settings_, clock_, allowance_),
      matches_(settings_, clock_),
      playerData_(settings_, clock_, allowance_) {
  AddRoutes();
}

void BackendApi::AddRoutes() {
  auto add = [this](std::string method, std::string pattern, bool needsTicket, RouteCost cost,
                    std::function<HttpResponse(const RouteCall&)> handler) {
    router_.Add({std::move(method), std::move(pattern), needsTicket, cost, std::move(handler)});
  };
  // Raises the parse error that Dispatch put aside, or returns the parsed body. Dispatch fills
  // call.body only for kWrite routes, so a handler registered with another cost must not call
  // this.
  auto body = [](const RouteCall& call) -> const nlohmann::json& {
    if (call.bodyError) std::rethrow_exception(call.bodyError);
    return *call.body;
  };
  using enum RouteCost;

  add("GET", "/healthz", false, kNone, [](const RouteCall&) { return Json(200, {{"status", "ok"}}); });
  add("GET", "/readyz", false, kRead, [this](const RouteCall&) { return Ready(); });
  add("GET", "/metrics", false, kRead, [this](const RouteCall&) {
    HttpResponse response;
    response.contentType = "text/plain; version=0.0.4";
    std::int64_t live = -1;
    // Only the session count is guarded, so that an unreachable store still leaves the other
    // metrics readable.
    try {
      live = accounts_.LiveSessions();
    } catch (const std::exception&) {
      // the gauge reads -1 while the store is unreachable
    }
    const auto counts = store_.Counts();
    response.body = metrics_.Render(live, connections_ ? connections_() : 0, counts.writes, counts.flushes);
    if (moreMetrics_) response.body += moreMetrics_();
    return response;
  });

  // Logging in needs no ticket, so this handler runs outside Dispatch's shared transaction and
  // must not use call.tx; the account service works on the store itself.
  add("POST", "/api/v1/login/device", false, kWrite, [this, body](const RouteCall& call) {
    const auto& args = body(call);
    const auto deviceId = JsonInput::String(args, "deviceId", 128);
    if (JsonInput::PrintableLength(deviceId) < 0)
      throw ApiError::BadRequest("the device id must be UTF-8 text without control characters");
    const auto login = accounts_.LoginWithDevice(deviceId, JsonInput::Boolean(args, "createAccount"));
    return Json(200, {{"playerId", login.playerId},
                      {"sessionTicket", login.ticket},
                      {"newlyCreated", login.newlyCreated}});
  });
  add("GET", "/api/v1/title-data", true, kCheapRead,
      [this](const RouteCall& call) { return Json(200, playerData_.TitleData(*call.tx)); });
  add("GET", "/api/v1/profile", true, kCheapRead,
      [this](const RouteCall& call) { return Json(200, accounts_.Profile(*call.tx, call.playerId)); });
  add("PUT", "/api/v1/profile/display-name", true, kWrite, [this, body](const RouteCall& call) {
    const auto& args = body(call);
    const auto& name = JsonInput::Field(args, "displayName");
    if (!name.is_string()) throw ApiError::BadRequest("the field \"displayName\" must be a string");
    return Json(200, accounts_.SetDisplayName(*call.tx, call.playerId, name.get<std::string>()));
  });
  add("GET", "/api/v1/user-data", true, kCheapRead,
      [this](const RouteCall& call) { return Json(200, playerData_.UserData(*call.tx, call.playerId)); });
  add("PATCH", "/api/v1/user-data", true, kWrite, [this, body](const RouteCall& call) {
    return Json(200, playerData_.UpdateUserData(*call.tx, call.playerId, body(call)));
  });
  add("GET", "/api/v1/inventory", true, kCheapRead,
      [this](const RouteCall& call) { return Json(200, economy_.Inventory(*call.tx, call.playerId)); });
  add("GET", "/api/v1/catalog", true, kCheapRead,
      [this](const RouteCall& call) { return Json(200, economy_.CatalogItems(*call.tx)); });
  add("POST", "/api/v1/purchase", true, kWrite, [this, body](const RouteCall& call) {
    const auto& args = body(call);
    return Idempotent(call, [&](StoreTransaction& tx) { return economy_.Purchase(tx, call.playerId, args); });
  });
  add("POST", "/api/v1/functions/{name}", true, kWrite, [this, body](const RouteCall& call) {
    const auto& args = body(call);
    const auto& name = call.params.at("name");
    // This function bypasses Idempotent, so an Idempotency-Key header has no effect on it. It has
    // its own handling because a refused claim must be committed, where an exception would roll it
    // back.
    if (name == "ClaimMatchPayout") return ClaimMatchPayout(call, args);
    if (name == "UpdateStatistic") {
      // The key is mandatory here because it is also passed to ClaimOwedPoints. Its format is
      // checked by Idempotent before the work runs.
      const auto key = call.request.Header("idempotency-key");
      if (!key)
        throw ApiError(400, "idempotency_key_required",
                       "UpdateStatistic takes owed points once per save: send the Idempotency-Key the save fixed");
      return Idempotent(call, [&](StoreTransaction& tx) {
        return nlohmann::json{{"result", economy_.ClaimOwedPoints(tx, call.playerId, *key, args)}};
      });
    }
    return Idempotent(call, [&](StoreTransaction& tx) {
      return nlohmann::json{{"result", economy_.RunFunction(tx, call.playerId, name, args)}};
    });
  });
  add("GET", "/api/v1/statistics", true, kCheapRead, [this](const RouteCall& call) {
    std::vector<std::string> names;
    if (auto it = call.query.find("names"); it != call.query.end()) {
      std::string_view rest = it->second;
      // Each pass cuts off the text before the next comma: "a,b" gives "a", then "b". A trailing
      // comma is accepted because the loop ends once nothing is left. With no "names" parameter
      // the list stays empty.
      while (!rest.empty()) {
        const auto comma = rest.find(',');
        const auto name = rest.substr(0, comma);
        if (!JsonInput::IsIdentifier(name, 64))
          throw ApiError::BadRequest("\"names\" must be a comma-separated list of statistic names");
        names.emplace_back(name);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      }
      if (names.size() > 20) throw ApiError::BadRequest("ask for at most 20 statistics at once");
    }
    return Json(200, playerData_.Statistics(*call.tx, call.playerId, names));
  });
  add("GET", "/api/v1/leaderboards/{statistic}", true, kCheapRead, [this](const RouteCall& call) {
    const auto start = QueryInteger(call, "start", 0, 0, 1000000);
    const auto max = QueryInteger(call, "max", 10, 1, 100);
    return Json(200, playerData_.Leaderboard(*call.tx, call.params.at("statistic"), start, max));
  });
  // Finding the caller's place counts the players above it: not cheap on a big board.
  add("GET", "/api/v1/leaderboards/{statistic}/around-me", true, kRead, [this](const RouteCall& call) {
    const auto max = QueryInteger(call, "max", 10, 1, 100);
    return Json(200, playerData_.LeaderboardAround(*call.tx, call.params.at("statistic"), call.playerId, max));
  });
  // A batch resent after a timeout carries the key it was formed with: stored once.
  add("POST", std::string(kEventsRoute), true, kWrite, [this, body](const RouteCall& call) {
    return Idempotent(call, [&](StoreTransaction& tx) { return playerData_.AddEvents(tx, call.playerId, body(call)); });
  });
}

// Decides from the route's cost alone, before any ticket or limit check. Cheap reads stay on the
// network thread only when the store reads locally; kRead and kWrite routes are always handed off,
// so a handler that may block must be registered with one of those.
bool BackendApi::RunsInline(const HttpRequest& request) const {
  const auto mark = request.target.find('?');
  const auto match = router_.Find(request.method, std::string_view(request.target).substr(0, mark));
  if (!match.route) return true;  // a 404 or 405
  return match.route->cost == RouteCost::kNone ||
         (match.route->cost == RouteCost::kCheapRead && store_.ReadsAreLocal());
}

HttpResponse BackendApi::Ready() {
  // Draining is checked first, so a server that is shutting down answers at once without asking
  // the store.
  if (draining_) return ErrorResponse(ApiError(503, "draining", "the server is shutting down"));
  if (auto answer = readiness_.Ask(kReadyDeadline)) return *answer;
  return ErrorResponse(ApiError(503, "store_unreachable", "the store did not answer within a second")
                           .WithHeader("Retry-After", "1"));
}

// Checks go from basic to specific: the store must answer, then its schema must be current. Every
// exception becomes a 503, so the probe gets an answer to pass on whatever the store throws.
HttpResponse BackendApi::StoreReadiness() {
  try {
    if (!store_.Ping()) return ErrorResponse(ApiError(503, "store_unreachable", "the store cannot read and write"));
    const auto migration = store_.Migration();
    if (!migration.IsCurrent())
      return ErrorResponse(ApiError(503, "schema_outdated",
                                    "the schema is at version " + std::to_string(migration.current) + ", expected " +
                                        std::to_string(migration.latest)));
    return Json(200, {{"status", "ready"}, {"schemaVersion", migration.current}, {"store", store_.Describe()}});
  } catch (const std::exception&) {
    return ErrorResponse(ApiError(503, "store_unreachable", "the store does not answer"));
  }
}

HttpResponse BackendApi::Idempotent(const RouteCall& call,
                                    const std::function<nlohmann::json(StoreTransaction&)>& work) {
  const auto key = call.request.Header("idempotency-key");
  // Without the header there is no replay protection, and a resent request does its work again.
  if (!key) return Json(200, work(*call.tx));
  if (!JsonInput::IsIdentifier(*key, 128))
    throw ApiError::BadRequest("the Idempotency-Key header must be 1 to 128 letters, digits, _ . or -");
  const std::string& requestHash = call.requestHash;
  auto& tx = *call.tx;
  bool replayed = false;
  StoredAnswer answer;
  // The key is claimed before the work runs, and claim, work and stored answer share one
  // transaction. If the work throws, the claim is rolled back with it, so the client can use the
  // same key for another try.
  if (!tx.ClaimIdempotencyKey(call.playerId, *key, requestHash, clock_())) {
    auto prior = tx.FindAnswer(call.playerId, *key);
    // The claim was refused because the key exists, yet no answer is found under it. Raising an
    // SqlError treats this as a store problem and not as a fault in the request.
    if (!prior) throw SqlError("idempotency key vanished", true);
    if (prior->requestHash != requestHash)
      throw ApiError::Conflict("idempotency_key_reused",
                               "this Idempotency-Key was already used for a different request; "
                               "use a new key for a new action");
    replayed = true;
    answer = *prior;
  } else {
    // The status is always 200 because work reports failure by throwing, so error answers are
    // never stored or replayed.
    answer = {requestHash, 200, work(tx).dump()};
    tx.StoreAnswer(call.playerId, *key, answer.status, answer.body);
  }
  HttpResponse response;
  response.status = answer.status;
  response.body = answer.body;
  if (replayed) response.headers.emplace_back("Idempotent-Replayed", "true");
  return response;
}

HttpResponse BackendApi::Dispatch(const HttpRequest& request, std::string& route, std::string& playerId) {
  std::string path;
  std::map<std::string, std::string> query;
  if (!Router::SplitTarget(request.target, path, query)) throw ApiError::BadRequest("the URL has a bad % escape");
  const auto match = router_.Find(request.method, path);
  // Routes without a ticket, apart from the login, are the health, readiness and metrics
  // endpoints. They skip the address limit, so monitoring is not cut off by other traffic from its
  // address. Unknown paths do count against the limit.
  const bool probe = match.route && !match.route->needsTicket && match.route->pattern != "/api/v1/login/device";
  if (!probe) {
    if (auto wait = perAddress_.Take(request.remoteAddress))
      throw ApiError(429, "rate_limited", "too many requests from this address; retry in " + std::to_string(*wait) + " s")
          .WithHeader("Retry-After", std::to_string(*wait));
  }
  if (!match.route) {
    if (!match.allowedMethods.empty()) {
      std::string allow;
      for (const auto& m : match.allowedMethods) allow += (allow.empty() ? "" : ", ") + m;
      throw ApiError(405, "method_not_allowed", request.method + " is not allowed here; use " + allow)
          .WithHeader("Allow", allow);
    }
    throw ApiError::NotFound("route_not_found", "there is no route " + request.method + " " + path);
  }
  // Set only once a route matched and the address limit passed; earlier failures keep the label
  // "unmatched". Using the pattern instead of the path keeps the metric labels to a fixed set,
  // however many different URLs are requested.
  route = match.route->pattern;
  RouteCall call{request, match.params, std::move(query), {}};
  if (match.route->cost == RouteCost::kWrite) {
    try {
      call.body = JsonInput::ParseObject(request.body);
      // The hash covers the parsed body written out again, so spacing and key order make no
      // difference to whether a retry counts as the same request. The method and path are
      // included, so one key cannot serve two routes.
      if (request.Header("idempotency-key"))
        call.requestHash = Tokens::Hash(request.method + " " + path + "\n" + call.body->dump());
    } catch (const ApiError&) {
      // The error is held until the handler asks for the body, so a missing ticket or an exceeded
      // limit is reported before a malformed body.
      call.bodyError = std::current_exception();
    }
  }
  if (match.route->needsTicket) {
    const auto ticket = BearerTicket(request);
    if (!ticket)
      throw ApiError::Unauthorized("send the session ticket from the login as \"Authorization: Bearer <ticket>\"")
          .WithHeader("WWW-Authenticate", "Bearer");
    // From here on only the hash of the ticket is used, as the limiter's key and for the lookup in
    // the store. The limit is applied before the transaction opens, so a session over its rate
    // costs the store nothing.
    const std::string ticketKey = Tokens::Hash(*ticket);
    if (auto wait = perTicket_.Take(ticketKey))
      throw ApiError(429, "rate_limited", "too many requests for this session; retry in " + std::to_string(*wait) + " s")
          .WithHeader("Retry-After", std::to_string(*wait));
    // The ticket check and the route's work share one transaction.
    auto authenticated = [&](StoreTransaction& tx) {
      call.tx = &tx;
      call.playerId = accounts_.Authenticate(tx, ticketKey);
      // Copied out as soon as the ticket is accepted, so that Handle still knows the player for
      // its log line and for KeepRefusal when the handler throws.
      playerId = call.playerId;
      return match.route->handler(call);
    };
    return match.route->cost == RouteCost::kWrite ? store_.Write(authenticated) : store_.Read(authenticated);
  }
  return match.route->handler(call);
}

HttpResponse BackendApi::ClaimMatchPayout(const RouteCall& call, const nlohmann::json& args) {
  try {
    return Json(200, {{"result", matches_.Claim(*call.tx, call.playerId, args)}});
  } catch (const ApiError& e) {
    // Server errors are thrown on, which rolls the transaction back. Any other refusal is recorded
    // and returned as a normal response so that the transaction commits, which means anything
    // Claim wrote before throwing is committed too.
    if (e.Status() >= 500) throw;
    call.tx->AddRefusedClaim(call.playerId, {args.dump(), e.Code(), e.what(), clock_()});
    JsonLog::Write(spdlog::level::warn, "match_claim_refused",
                   {{"playerId", call.playerId}, {"code", e.Code()}, {"claim", args}});
    return ErrorResponse(e);
  }
}

// Runs after Dispatch has unwound, when the claim's own transaction is gone. A failure to store
// the refusal is logged and swallowed, so the client still receives the original error.
void BackendApi::KeepRefusal(const std::string& playerId, const ApiError& error) {
  metrics_.CountRefusal(error.Code());
  try {
    store_.Write([&](StoreTransaction& tx) {
      tx.AddClaimRefusal({playerId, error.Code(), error.Refusal(), false, clock_()});
    });
  } catch (const std::exception& e) {
    JsonLog::Write(spdlog::level::warn, "refusal_not_kept", {{"playerId", playerId}, {"failure", e.what()}});
  }
}

HttpResponse BackendApi::Handle(const HttpRequest& request) {
  const auto started = std::chrono::steady_clock::now();
  const std::string requestId = RequestId(request);
  std::string route = "unmatched";
  std::string playerId;
  HttpResponse response;
  std::string failure;
  try {
    response = Dispatch(request, route, playerId);
  } catch (const ApiError& e) {
    response = ErrorResponse(e);
    // The player id is set only after a ticket was accepted, so a refusal is never stored without
    // a known player.
    if (!e.Refusal().empty() && !playerId.empty()) KeepRefusal(playerId, e);
  } catch (const SqlError& e) {
    // The exception's text goes to the log only; the client gets a general message that shows
    // nothing of the store.
    failure = e.what();
    response = ErrorResponse(ApiError(503, "store_unavailable", "the store is not available; try again shortly")
                                 .WithHeader("Retry-After", "1"));
  } catch (const std::exception& e) {
    failure = e.what();
    response = ErrorResponse(ApiError(500, "internal", "the server failed to handle the request; try again later"));
  }
  response.headers.emplace_back("X-Request-Id", requestId);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  metrics_.Record(route, response.status, seconds);
  // Counted once stored: the body has passed every check by now.
  const bool replayed = std::any_of(response.headers.begin(), response.headers.end(),
                                    [](const auto& header) { return header.first == "Idempotent-Replayed"; });
  // A replayed batch was already counted when it was first stored. The body is parsed a second
  // time because the copy Dispatch made ended with that call.
  if (route == kEventsRoute && response.status == 200 && !replayed) {
    const auto body = JsonInput::ParseObject(request.body);
    for (const auto& event : body.at("events")) metrics_.CountEvent(event.at("name").get<std::string>());
  }

  // Server errors are logged as errors and everything else, client mistakes included, as info. The
  // level is tested first so that the fields are not built for a line nobody will see.
  const auto level = response.status >= 500 ? spdlog::level::err : spdlog::level::info;
  if (JsonLog::Enabled(level)) {
    // The time is rounded to whole microseconds and given in milliseconds: 0.0123456 s becomes
    // 12.346.
    nlohmann::json fields = {{"requestId", requestId},
                             {"method", request.method},
                             {"route", route},
                             {"status", response.status},
                             {"ms", std::round(seconds * 1e6) / 1000},
                             {"remote", request.remoteAddress}};
    if (!playerId.empty()) fields["playerId"] = playerId;
    if (!failure.empty()) fields["failure"] = failure;
    JsonLog::Write(level, "request", std::move(fields));
  }
  return response;
}

}  // namespace SnapOpen::server

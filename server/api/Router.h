// Matches a method and path against route patterns such as
// "/api/v1/functions/{name}" and captures the {placeholders}. A path that matches
// with another method is told apart from one that matches nothing (405 versus 404).
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpMessage.h"

namespace SnapOpen::server {

class StoreTransaction;

struct RouteCall {
  const HttpRequest& request;
  std::map<std::string, std::string> params;  // from the path pattern
  std::map<std::string, std::string> query;
  std::string playerId;             // empty on routes without a ticket
  StoreTransaction* tx = nullptr;   // the request's one transaction, on routes with a ticket
  // A write's body and its idempotency hash, worked out before its transaction so the
  // one writer spends no time on them; a body that did not parse is kept as its error.
  std::optional<nlohmann::json> body;
  std::exception_ptr bodyError;
  std::string requestHash;
};

// What a route's work needs, which decides the thread it runs on and, on routes with
// a ticket, the kind of transaction it runs in.
enum class RouteCost {
  kNone,       // no store: runs on the network thread
  kCheapRead,  // a small indexed read: on the network thread when the store's reads are local
  kRead,       // a read transaction on a worker
  kWrite,      // a write transaction on a worker
};

struct Route {
  std::string method;
  std::string pattern;  // also the route's label in metrics and logs
  bool needsTicket = true;
  RouteCost cost = RouteCost::kWrite;
  std::function<HttpResponse(const RouteCall&)> handler;
};

class Router {
 public:
  struct Match {
    const Route* route = nullptr;                // null when nothing matched
    std::map<std::string, std::string> params;
    std::vector<std::string> allowedMethods;     // set when only the method is wrong
  };

  void Add(Route route);
  Match Find(std::string_view method, std::string_view path) const;

  // "/a/b?x=1&y=%20" -> path "/a/b" and query {x: "1", y: " "}; false on bad escapes.
  static bool SplitTarget(std::string_view target, std::string& path, std::map<std::string, std::string>& query);
  static bool PercentDecode(std::string_view in, std::string& out);

 private:
  std::vector<Route> routes_;
};

}  // namespace SnapOpen::server

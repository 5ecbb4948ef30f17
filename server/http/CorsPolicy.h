// Which other origins' pages may call the API: none by default, as the page the server
// serves itself is of the same origin. A preflight from an allowed origin is answered
// 204 with what it may send; one from any other origin gets 403 and no grant.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/HttpMessage.h"

namespace SnapOpen::server {

class CorsPolicy {
 public:
  // Request headers a page may send beyond the simple ones.
  static constexpr const char* kAllowedHeaders = "Authorization, Content-Type, Idempotency-Key";
  static constexpr const char* kAllowedMethods = "GET, POST, PUT, DELETE, OPTIONS";
  static constexpr int kMaxAgeSeconds = 600;

  // Origins as "scheme://host[:port]"; a trailing '/' is dropped. "*" is not taken:
  // the API's answers belong to one player.
  explicit CorsPolicy(std::vector<std::string> origins);

  // The answer to a preflight (OPTIONS with Origin and Access-Control-Request-Method);
  // none for any other request.
  std::optional<HttpResponse> Preflight(const HttpRequest& request) const;
  // Adds the grant to an answer to an allowed origin's request.
  void Grant(const HttpRequest& request, HttpResponse& response) const;

  bool Allows(const std::string& origin) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace SnapOpen::server

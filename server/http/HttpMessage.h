// The HTTP request and answer as the API layer sees them, free of any network types,
// so routes can be exercised without a socket.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SnapOpen::server {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;

  std::optional<std::string> Header(std::string_view lowerCaseName) const {
    for (const auto& [name, value] : headers)
      if (name == lowerCaseName) return value;
    return std::nullopt;
  }
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

}  // namespace SnapOpen::server

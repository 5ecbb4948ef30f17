/*
 * Decides by the Origin header whether another site's page may use the API, and writes the
 * matching headers. Preflight answers the browser's advance query in full, while Grant adds to an
 * answer made elsewhere. Both ask Allows, which searches the list the constructor checked and
 * stored.
 */
#include "http/CorsPolicy.h"

#include <algorithm>
#include <stdexcept>

namespace SnapOpen::server {

CorsPolicy::CorsPolicy(std::vector<std::string> origins) {
  for (std::string& origin : origins) {
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    if (!origin.starts_with("http://") && !origin.starts_with("https://"))
      throw std::invalid_argument("--cors-origin \"" + origin + "\" is not an http:// or https:// origin");
    // The search starts after the scheme's "//", and trailing slashes are gone, so a slash found
    // here begins a path.
    if (origin.find('/', origin.find("//") + 2) != std::string::npos)
      throw std::invalid_argument("--cors-origin \"" + origin + "\" has a path; an origin is scheme://host[:port]");
    origins_.push_back(std::move(origin));
  }
}

// Compares whole strings, so scheme and port must match too.
bool CorsPolicy::Allows(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::optional<HttpResponse> CorsPolicy::Preflight(const HttpRequest& request) const {
  if (request.method != "OPTIONS") return std::nullopt;
  const auto origin = request.Header("origin");
  const auto method = request.Header("access-control-request-method");
  if (!origin || !method) return std::nullopt;
  HttpResponse response;
  response.contentType = "text/plain";
  // Set on refusals as well, so that a cache does not give one origin's answer to another.
  response.headers.emplace_back("Vary", "Origin");
  if (!Allows(*origin)) {
    response.status = 403;
    response.body = "origin not allowed";
    return response;
  }
  response.status = 204;
  response.headers.emplace_back("Access-Control-Allow-Origin", *origin);
  response.headers.emplace_back("Access-Control-Allow-Methods", kAllowedMethods);
  response.headers.emplace_back("Access-Control-Allow-Headers", kAllowedHeaders);
  response.headers.emplace_back("Access-Control-Max-Age", std::to_string(kMaxAgeSeconds));
  return response;
}

void CorsPolicy::Grant(const HttpRequest& request, HttpResponse& response) const {
  const auto origin = request.Header("origin");
  // With no origins configured the answer does not depend on Origin, so it needs no Vary.
  if (origins_.empty() || !origin) return;
  response.headers.emplace_back("Vary", "Origin");
  if (!Allows(*origin)) return;
  response.headers.emplace_back("Access-Control-Allow-Origin", *origin);
  response.headers.emplace_back("Access-Control-Expose-Headers", "X-Request-Id");
}

}  // namespace SnapOpen::server

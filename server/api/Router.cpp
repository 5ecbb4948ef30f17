/*
 * Splits a request target into path and query, and picks the route whose pattern fits the path
 * segment by segment. Patterns are tried in the order they were added, so where two fit the same
 * method and path the earlier one wins. Percent-decoding comes after the splitting in both cases,
 * so an encoded separator such as %2F stays inside its value.
 */
#include "api/Router.h"

namespace SnapOpen::server {

namespace {

// The views point into `path` and live no longer than its text. Empty segments are kept: "/a/"
// gives "a" and "", so it does not fit the pattern "/a".
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 1;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Router::Add(Route route) { routes_.push_back(std::move(route)); }

Router::Match Router::Find(std::string_view method, std::string_view path) const {
  Match match;
  if (path.empty() || path[0] != '/') return match;
  const auto segments = Segments(path);
  for (const auto& route : routes_) {
    const auto pattern = Segments(route.pattern);
    if (pattern.size() != segments.size()) continue;
    std::map<std::string, std::string> params;
    bool fits = true;
    for (std::size_t i = 0; i < pattern.size() && fits; ++i) {
      if (pattern[i].size() > 2 && pattern[i].front() == '{' && pattern[i].back() == '}') {
        std::string value;
        fits = !segments[i].empty() && PercentDecode(segments[i], value);
        params[std::string(pattern[i].substr(1, pattern[i].size() - 2))] = std::move(value);
      } else {
        fits = pattern[i] == segments[i];
      }
    }
    if (!fits) continue;
    if (route.method != method) {
      match.allowedMethods.push_back(route.method);
      continue;
    }
    // The pointer refers into routes_, so Add must not run while a Match is in use. Methods
    // gathered from earlier routes are dropped, since a full match is no 405.
    match.route = &route;
    match.params = std::move(params);
    match.allowedMethods.clear();
    return match;
  }
  return match;
}

bool Router::PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%') {
      // Both digits must be there: "%2" has size 2 and fails at i = 0, while "%20" has size 3 and
      // goes on.
      if (i + 2 >= in.size()) return false;
      const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (in[i] == '+') {
      out += ' ';
    } else {
      out += in[i];
    }
  }
  return true;
}

bool Router::SplitTarget(std::string_view target, std::string& path, std::map<std::string, std::string>& query) {
  const auto mark = target.find('?');
  path = std::string(target.substr(0, mark));
  if (mark == std::string_view::npos) return true;
  std::string_view rest = target.substr(mark + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    std::string key, value;
    if (!PercentDecode(pair.substr(0, eq), key)) return false;
    if (eq != std::string_view::npos && !PercentDecode(pair.substr(eq + 1), value)) return false;
    // A repeated key keeps its last value, and a key without "=" gets an empty one.
    query[key] = value;
  }
  return true;
}

}  // namespace SnapOpen::server

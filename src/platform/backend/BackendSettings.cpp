/*
 * Chooses the backend URL and splits it into the parts a connection needs. FromCommandLine only
 * picks the text and does not check it, so a malformed address goes unnoticed until ParseUrl is
 * called on the result. ParseUrl works on views into `url`, throws at the first problem it meets
 * and copies the pieces into an Address at the end.
 */
#include "platform/backend/BackendSettings.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace SnapOpen::engine {

BackendSettings BackendSettings::FromCommandLine(std::string_view commandLineUrl) {
  BackendSettings settings;
  // A variable that is set but empty is passed over like a missing one, which leaves kDefaultUrl
  // from the member initialiser in place.
  if (!commandLineUrl.empty()) {
    settings.url = std::string(commandLineUrl);
  } else if (const char* env = std::getenv("SNAPOPEN_BACKEND"); env && *env) {
    settings.url = env;
  }
  return settings;
}

BackendSettings::Address BackendSettings::ParseUrl() const {
  constexpr std::string_view kScheme = "http://";
  const std::string_view text = url;
  auto fail = [&](const std::string& why) {
    return std::invalid_argument("the backend address \"" + url + "\" " + why +
                                 "; expected http://HOST[:PORT], for example " + std::string(kDefaultUrl));
  };
  if (text.substr(0, kScheme.size()) != kScheme) {
    if (text.starts_with("https://"))
      throw fail("uses https, which the game does not speak; put the server behind plain http or a local TLS proxy");
    throw fail("does not start with http://");
  }
  std::string_view rest = text.substr(kScheme.size());
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  if (path.find_first_of("?#") != std::string_view::npos) throw fail("has a query or fragment");
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);

  Address address;
  address.basePath = std::string(path);
  std::string_view host = authority;
  std::string_view port;
  // Brackets keep an IPv6 literal's own colons from being taken for the port separator: "[::1]:81"
  // gives host "::1" and port "81".
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) throw fail("has an unclosed [ in its host");
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') throw fail("has text after its host");
      port = after.substr(1);
      if (port.empty()) throw fail("has an empty port");
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) throw fail("has an empty port");
  }
  if (host.empty()) throw fail("has no host");
  if (host.find('@') != std::string_view::npos) throw fail("carries user information");
  if (!port.empty()) {
    unsigned value = 0;
    // from_chars stops at the first non-digit without an error, so `end` must be compared too:
    // "80x" parses as 80 but is refused.
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535)
      throw fail("has a port that is not a number from 1 to 65535");
    address.port = static_cast<std::uint16_t>(value);
  }
  address.host = std::string(host);
  return address;
}

}  // namespace SnapOpen::engine

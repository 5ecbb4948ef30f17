// Random identifiers and session tickets from the operating system's generator, and
// the one-way hash under which tickets are stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SnapOpen::server {

class Tokens {
 public:
  // 256 random bits, URL-safe base64 without padding.
  static std::string NewTicket();
  // SHA-256, lower-case hex.
  static std::string Hash(std::string_view text);
  // `bytes` random bytes as upper-case hex.
  static std::string RandomHex(std::size_t bytes);
  // Uniform in [0, bound), bound > 0.
  static std::uint64_t UniformBelow(std::uint64_t bound);
};

}  // namespace SnapOpen::server

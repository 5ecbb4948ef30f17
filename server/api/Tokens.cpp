/*
 * Builds tickets, hex identifiers and uniform numbers from OpenSSL's random bytes, and hashes text
 * with SHA-256. The random functions share one helper that throws on failure, so they never go on
 * with bytes that were not filled.
 */
#include "api/Tokens.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace SnapOpen::server {

namespace {

void Fill(unsigned char* out, std::size_t size) {
  if (RAND_bytes(out, static_cast<int>(size)) != 1) throw std::runtime_error("the system random generator failed");
}

}  // namespace

std::string Tokens::NewTicket() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<unsigned char, 33> bytes{};  // 264 bits: a whole number of base64 digits
  // The 33rd byte stays zero, so the 43rd digit carries the last 4 random bits and two zero bits,
  // and the 44th would be constant.
  Fill(bytes.data(), 32);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3f];
  }
  out.resize(43);  // 258 bits carried; the rest were the zero pad byte
  return out;
}

std::string Tokens::Hash(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xf];
  }
  return out;
}

std::string Tokens::RandomHex(std::size_t bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string raw(bytes, '\0');
  Fill(reinterpret_cast<unsigned char*>(raw.data()), bytes);
  std::string out;
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
  return out;
}

// With a bound of 10, UINT64_MAX % 10 is 5, so the six highest values are drawn again; otherwise
// the remainders 0 to 5 would come up slightly too often. A bound of 0 would divide by zero.
std::uint64_t Tokens::UniformBelow(std::uint64_t bound) {
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    std::uint64_t value = 0;
    Fill(reinterpret_cast<unsigned char*>(&value), sizeof value);
    if (value < limit) return value % bound;
  }
}

}  // namespace SnapOpen::server

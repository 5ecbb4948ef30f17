/*
 * Decodes one sequence from its lead byte, then rejects invalid code points. On failure c may
 * already have been overwritten.
 */
#include "platform/core/Utf8.h"

namespace SnapOpen::engine {

std::size_t DecodeUtf8At(std::string_view s, char32_t& c) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  const std::size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > s.size()) return 0;
  c = length == 1 ? b0 : b0 & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsUtf8Continuation(s[k])) return 0;
    c = (c << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  }
  // Indexed by length, to catch overlong forms: C0 80 decodes to 0, below the two-byte minimum of
  // 0x80.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace SnapOpen::engine

// UTF-8 reading shared by text layout and text entry.
#pragma once

#include <cstddef>
#include <string_view>

namespace SnapOpen::engine {

// A byte inside a multi-byte sequence, never the start of a character.
inline bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence `s` starts with, its code point in `c`; 0 when
// it is not valid (a bad lead byte, cut short, overlong, a surrogate or out of range).
std::size_t DecodeUtf8At(std::string_view s, char32_t& c);

}  // namespace SnapOpen::engine

// What a display name may be, held by both the game's name entry and the backend: at
// most kMaxDisplayNameLength characters, at least one that shows, and none that takes
// up no room (so "A\u200BB" cannot pass for "AB"). Names stored before the rule keep
// working; they are shown with their invisible characters removed.
#pragma once

#include <cstddef>
#include <string_view>

namespace SnapOpen {

inline constexpr std::size_t kMaxDisplayNameLength = 16;

// Zero-width spaces, direction marks, word joiners, fillers and the like: characters
// that draw nothing, take no room and shape nothing. Joiners and variation selectors
// shape the characters beside them (an emoji family, a script's ligatures) and stay.
constexpr bool IsInvisibleInName(char32_t c) {
  constexpr char32_t kRanges[][2] = {{0x00ad, 0x00ad}, {0x034f, 0x034f}, {0x061c, 0x061c},   {0x115f, 0x1160},
                                     {0x17b4, 0x17b5}, {0x180e, 0x180e}, {0x200b, 0x200b},   {0x200e, 0x200f},
                                     {0x202a, 0x202e}, {0x2060, 0x206f}, {0x3164, 0x3164},   {0xfeff, 0xfeff},
                                     {0xffa0, 0xffa0}, {0x1d173, 0x1d17a}, {0xe0000, 0xe007f}};
  for (const auto& range : kRanges)
    if (c >= range[0] && c <= range[1]) return true;
  return false;
}

// Spaces of any width: they show as a gap, so they may sit between words.
constexpr bool IsSpaceInName(char32_t c) {
  return c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

enum class DisplayNameFault { None, Blank, Invisible, TooLong };

// The fault of a new name given as its code points, None when it may be stored.
constexpr DisplayNameFault NewDisplayNameFault(std::u32string_view name) {
  bool shows = false;
  for (char32_t c : name) {
    if (IsInvisibleInName(c)) return DisplayNameFault::Invisible;
    if (!IsSpaceInName(c)) shows = true;
  }
  if (!shows) return DisplayNameFault::Blank;
  return name.size() > kMaxDisplayNameLength ? DisplayNameFault::TooLong : DisplayNameFault::None;
}

}  // namespace SnapOpen

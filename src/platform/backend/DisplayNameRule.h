// The longest display name, in characters: the backend refuses longer ones and the
// game's name entry stops there. One number, held by both.
#pragma once

#include <cstddef>

namespace SnapOpen {

inline constexpr std::size_t kMaxDisplayNameLength = 16;

}  // namespace SnapOpen

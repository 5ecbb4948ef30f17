// The colours most screens share: the white of faces and labels and the ink of their text.
#pragma once

#include "platform/render/Color.h"

namespace SnapOpen::ui {

inline constexpr engine::Color kWhite{1.f, 1.f, 1.f, 1.f};
inline constexpr engine::Color kInk = engine::Color::FromBytes(0x2E, 0x2A, 0x5A);  // #2E2A5A

}  // namespace SnapOpen::ui

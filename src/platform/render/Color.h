// RGBA colour with float channels in [0, 1].
#pragma once

#include <cstdint>

namespace SnapOpen::engine {

// Holds a colour as four floats, opaque white by default. Multiplying tints channel by channel,
// alpha included. Lerp blends alpha too and does not clamp `t`, so values outside 0 to 1
// extrapolate. Equality compares the floats exactly.
struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

  static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  // "#RRGGBB" or "#RRGGBBAA"; white for anything unreadable.
  static Color FromHex(const char* hex);

  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  bool operator==(const Color&) const = default;
};

}  // namespace SnapOpen::engine

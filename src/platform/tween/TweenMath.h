// The arithmetic tweens need on the value types they animate (floats, GLM vectors, colours):
// interpolation that is exact at both ends, and the offset of a relative end value.
#pragma once

#include <cmath>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Color.h"

namespace SnapOpen::engine::tweenmath {

// (1 − t)·a + t·b rather than a + (b − a)·t: gives exactly b at t = 1.
inline float Mix(float a, float b, float t) { return (1.f - t) * a + t * b; }
template <int N>
glm::vec<N, float> Mix(const glm::vec<N, float>& a, const glm::vec<N, float>& b, float t) {
  return (1.f - t) * a + t * b;
}
inline Color Mix(const Color& a, const Color& b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

inline float Offset(float a, float b) { return a + b; }
template <int N>
glm::vec<N, float> Offset(const glm::vec<N, float>& a, const glm::vec<N, float>& b) {
  return a + b;
}
inline Color Offset(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// The turn from `from` to `to` the short way round, in (−180, 180] degrees.
inline float ShortestTurn(float from, float to) {
  float d = std::fmod(to - from, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

}  // namespace SnapOpen::engine::tweenmath

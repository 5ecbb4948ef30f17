// Wall-clock time in milliseconds since the Unix epoch; tests pass a clock they move.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace SnapOpen::server {

using Clock = std::function<std::int64_t()>;

inline std::int64_t SystemMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace SnapOpen::server

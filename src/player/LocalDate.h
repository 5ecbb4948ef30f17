// Calendar days on the player's local clock, and their stored text: YYYY-MM-DD, the
// same in every locale, so a change of the device's regional format cannot make a
// stored day unreadable.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace SnapOpen {

class LocalDate {
 public:
  LocalDate() = delete;

  // The local wall-clock time; tests put their own clock in its place.
  using Clock = std::function<std::chrono::local_seconds()>;
  static std::chrono::local_seconds Now();

  static std::chrono::local_days Today(const Clock& clock) { return std::chrono::floor<std::chrono::days>(clock()); }
  static std::string ToText(std::chrono::local_days day);
  // None for anything but a real date written as YYYY-MM-DD.
  static std::optional<std::chrono::local_days> FromText(std::string_view text);
};

}  // namespace SnapOpen

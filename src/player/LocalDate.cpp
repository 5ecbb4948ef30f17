/*
 * Reads the local wall clock and converts calendar days to fixed-width text and back, keeping no
 * state; FromText takes back what ToText writes for the years 0 to 9999.
 */
#include "player/LocalDate.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace SnapOpen {

std::chrono::local_seconds LocalDate::Now() {
  using namespace std::chrono;
  const std::time_t now = system_clock::to_time_t(system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 arrives as 124, 2 and 5.
  const local_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

std::string LocalDate::ToText(std::chrono::local_days day) {
  const std::chrono::year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::optional<std::chrono::local_days> LocalDate::FromText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    const char* begin = text.data() + at;
    auto [end, ec] = std::from_chars(begin, begin + length, value);
    // from_chars stops at the first character it cannot use, so "1x" parses as 1 and is refused
    // only because the end falls short.
    if (ec != std::errc{} || end != begin + length) return std::nullopt;
    return value;
  };
  const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (!y || !m || !d || *m < 1 || *d < 1) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                         std::chrono::day{static_cast<unsigned>(*d)}};
  // The checks above let 2023-02-30 through; the calendar refuses it here.
  if (!date.ok()) return std::nullopt;
  return std::chrono::local_days{date};
}

}  // namespace SnapOpen

#include "store/SqlConnection.h"

#include <charconv>

namespace SnapOpen::server {

const std::string& SqlRow::Text(std::size_t i) const {
  const auto& cell = cells_.at(i);
  if (!cell) throw SqlError("unexpected null in column " + std::to_string(i), false);
  return *cell;
}

std::int64_t SqlRow::Int(std::size_t i) const {
  const std::string& text = Text(i);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size())
    throw SqlError("column " + std::to_string(i) + " is not an integer: " + text, false);
  return value;
}

}  // namespace SnapOpen::server

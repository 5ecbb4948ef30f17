/*
 * Counts the active children first, then places them from left to right.
 */
#include "app/ButtonRow.h"

#include "platform/core/Node.h"

namespace SnapOpen {

void ButtonRow::Arrange() {
  engine::Node& row = node();
  std::size_t shown = 0;
  for (std::size_t i = 0; i < row.childCount(); ++i) shown += row.GetChild(i).activeSelf() ? 1 : 0;
  // Three shown at spacing 200 start at -200, then 0 and 200. The check for none keeps the
  // unsigned subtraction from wrapping.
  float x = -spacing * static_cast<float>(shown > 0 ? shown - 1 : 0) / 2.f;
  for (std::size_t i = 0; i < row.childCount(); ++i) {
    engine::Node& child = row.GetChild(i);
    if (!child.activeSelf()) continue;
    child.rect.anchoredPosition.x = x;
    x += spacing;
  }
}

}  // namespace SnapOpen

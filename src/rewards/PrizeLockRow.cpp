/*
 * Derives each lock's visibility and place from its sibling index alone, keeping no state of its
 * own.
 */
#include "rewards/PrizeLockRow.h"

#include "platform/core/Node.h"

namespace SnapOpen {

void PrizeLockRow::Arrange() {
  engine::Node& row = node();
  for (std::size_t i = 0; i < row.childCount(); ++i) {
    engine::Node& lock = row.GetChild(i);
    const int position = static_cast<int>(i);
    const bool inRow = position < shown;
    if (lock.activeSelf() != inRow) lock.SetActive(inRow);
    // Three locks 330 apart stand at -330, 0 and 330.
    if (inRow) lock.rect.anchoredPosition = {(static_cast<float>(position) - (shown - 1) / 2.f) * spacing, 0.f};
  }
}

}  // namespace SnapOpen

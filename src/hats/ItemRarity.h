// How rare a hat is; the backend stores it as the custom data "hatLevel" (1 to 3).
#pragma once

namespace SnapOpen {

enum class ItemRarity { Basic = 0, Rare = 1, Gold = 2 };

}  // namespace SnapOpen

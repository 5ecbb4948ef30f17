// How rare a hat is; the backend stores it as the custom data "hatLevel" (1 to 3).
#pragma once

#include <optional>
#include <string_view>

namespace SnapOpen {

enum class ItemRarity { Basic = 0, Rare = 1, Gold = 2 };

// "Basic", "Rare" or "Gold", as data files and the backend catalogue spell them.
constexpr std::string_view ItemRarityName(ItemRarity rarity) {
  switch (rarity) {
    case ItemRarity::Rare: return "Rare";
    case ItemRarity::Gold: return "Gold";
    case ItemRarity::Basic: break;
  }
  return "Basic";
}

constexpr std::optional<ItemRarity> ParseItemRarity(std::string_view name) {
  for (ItemRarity r : {ItemRarity::Basic, ItemRarity::Rare, ItemRarity::Gold})
    if (ItemRarityName(r) == name) return r;
  return std::nullopt;
}

}  // namespace SnapOpen

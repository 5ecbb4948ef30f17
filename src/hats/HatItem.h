// One hat of the catalogue: its id (as the backend knows it), what players read, its
// rarity, and which model and icon draw it.
#pragma once

#include <string>

#include "hats/ItemRarity.h"

namespace SnapOpen {

struct HatItem {
  std::string id;
  std::string displayName;
  std::string description;
  ItemRarity rarity = ItemRarity::Basic;
  std::string model;  // name of the drawn model; "" for the classic shackle top
  bool eventHat = false;
  bool animated = false;
};

}  // namespace SnapOpen

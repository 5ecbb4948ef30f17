// One hat of the catalogue: its id (as the backend knows it), what players read, its
// rarity, and which model and icon draw it (HatModels builds both from `model`).
//
// The catalogue owns its items; everything else holds pointers to them, and two items
// are the same hat exactly when they are the same catalogue object.
#pragma once

#include <string>
#include <vector>

#include "hats/ItemRarity.h"

namespace SnapOpen {

struct HatItem {
  std::string id;
  std::vector<std::string> formerIds;  // ids it had before, still owned in old saves
  std::string displayName;
  std::string description;
  ItemRarity rarity = ItemRarity::Basic;  // the one field that changes at run time
  std::string model;  // name of the drawn model; "" for the classic shackle top
  bool eventHat = false;  // the model holds a Basic and a Rare/Gold animated variant
  bool animated = false;  // false: the model's first shape is the part the lock tints
};

}  // namespace SnapOpen

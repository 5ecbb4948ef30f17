// Every hat model, drawn in code. A model is built from its catalogue item: a metal
// shackle (the lock's top) wearing the hat, on a root that carries the Hat component,
// an animator with the bool "isPopped" and the pose that follows it; an event hat gets
// a second animator and a grander pose for its Rare and Gold dress. The classic model
// is the bare shackle, whose first shape the lock tints with its own colours.
//
// Units are the lock's world units: the root goes on the lock's hat holder, at the top
// edge of the body. The shackle's legs stand at x = ±0.07 and reach into the body
// (shapes at sorting order 5, under the body's 10); the hat itself (sorting order 12)
// sits on the shackle's arch and stays within about 0.26 wide and 0.25 above the holder.
#pragma once

#include <string_view>
#include <vector>

#include "platform/render/Material.h"

namespace SnapOpen {

namespace engine {
class Node;
}

class Hat;
struct HatItem;

class HatModels {
 public:
  // The shackle, in the holder's space: its legs' centre lines, the centre of its arch
  // (whose top is 0.07 above), and the seat where a hat sits on the arch.
  static constexpr float kLegX = 0.07f;
  static constexpr float kArchY = 0.09f;
  static constexpr float kSeatY = 0.125f;

  static constexpr int kShackleOrder = 5;
  static constexpr int kHatOrder = 12;
  static constexpr int kSparkleOrder = 14;
  // The icon's drawing spans about this many units; a canvas scale of 2000 shows it
  // 600 canvas units across.
  static constexpr float kIconSize = 0.3f;

  static bool Has(std::string_view model);
  static std::vector<std::string_view> Names();

  // A new copy of the item's model under `parent`, as the lock animator places it: at
  // rest, not yet initialised.
  static Hat& Build(const HatItem& item, engine::Node& parent);
  // The item's icon under `parent` (a canvas node scaled about 2000): the model with
  // short shackle legs, dressed for the item's rarity and centred on `parent`.
  static Hat& BuildIcon(const HatItem& item, engine::Node& parent);

  // A fresh gold material, as every model's Hat carries for a Gold dress.
  static engine::MaterialRef GoldMaterial();
};

}  // namespace SnapOpen

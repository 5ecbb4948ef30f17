// The drawing of every hat model, by model name: each recipe draws its hat on a
// HatDress in the lock's world units and tunes the pose and burst to suit the hat.
#pragma once

#include <string_view>
#include <vector>

namespace SnapOpen {

struct HatDress;

class HatRecipes {
 public:
  using Recipe = void (*)(const HatDress&);

  // Null for a name that no recipe draws; "" is the bare classic shackle.
  static Recipe Find(std::string_view model);
  static std::vector<std::string_view> Names();
};

}  // namespace SnapOpen

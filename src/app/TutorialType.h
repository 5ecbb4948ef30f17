// Which guided tour: the one over the menu after the intro, or the hat inventory's.
#pragma once

#include <optional>
#include <string_view>

namespace SnapOpen {

enum class TutorialType { Intro = 0, HatMenu = 1 };

// "Intro" and "HatMenu": the tours' names in data and in tutorial events.
constexpr std::string_view TutorialTypeName(TutorialType type) {
  return type == TutorialType::HatMenu ? "HatMenu" : "Intro";
}

}  // namespace SnapOpen

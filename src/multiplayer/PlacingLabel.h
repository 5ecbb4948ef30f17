// How a placing is written on the match screens: 1 "st", 2 "nd", 3 "rd", any other "th"
// (no teen rule; Utilities::Ordinal is the form for sentences).
#pragma once

#include <string>

namespace SnapOpen {

class PlacingLabel {
 public:
  PlacingLabel() = delete;

  static const char* Suffix(int placing);
  // The big placing of the results panel: the number with its suffix raised and small.
  static std::string Rich(int placing);
};

}  // namespace SnapOpen

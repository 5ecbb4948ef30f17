/*
 * Writes a placing as rich text with its suffix; the switch tests the whole number, so 21 gets
 * "th", and so does 0.
 */
#include "multiplayer/PlacingLabel.h"

namespace SnapOpen {

const char* PlacingLabel::Suffix(int placing) {
  switch (placing) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

std::string PlacingLabel::Rich(int placing) {
  return "<size=100%><cspace=-0.05>" + std::to_string(placing) +
         "</cspace></size><voffset=0.4em><size=40%><cspace=-0.02>" + Suffix(placing) + "</cspace></voffset>";
}

}  // namespace SnapOpen

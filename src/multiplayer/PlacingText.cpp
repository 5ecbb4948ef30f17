/*
 * Formats placings as rich text for the running match and for eliminated opponents, both taking
 * their suffix from PlacingSuffix.
 */
#include "multiplayer/PlacingText.h"

namespace SnapOpen {

std::string PlacingSuffix(int placing) {
  // Without this, 0 and negative placings would fall to the default and read "0th".
  if (placing <= 0) return "";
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

std::string PositionText(int placing) {
  return "<size=100%><cspace=-0.05>" + std::to_string(placing) +
         "</cspace></size><voffset=0.4em><size=40%><cspace=-0.02>" + PlacingSuffix(placing) + "</cspace></voffset>";
}

std::string EliminationLabel(int placing) {
  return "<size=90%><cspace=-2>" + std::to_string(placing) + "</cspace></size><voffset=0.4em><size=40%><cspace=1>" +
         PlacingSuffix(placing) + "</cspace></voffset>";
}

}  // namespace SnapOpen

/*
 * Builds the sentences of a share from a hat name, level or placing. Messages are plain text
 * ending in the store link, while captions carry size tags and line breaks for the text drawn on
 * the picture. UrlEncode makes either fit to travel inside a link.
 */
#include "services/ShareTexts.h"

#include "app/Utilities.h"

namespace SnapOpen {

std::string ShareTexts::HatMessage(const std::string& displayName, const std::string& storeLink) {
  return "Check it out! I just unlocked " + displayName + " in SnapOpen 2! " + storeLink;
}

std::string ShareTexts::HatCaption(const std::string& displayName) {
  return "i just unlocked " + displayName + " in\n<size=90>snapopen 2!";
}

std::string ShareTexts::LevelMessage(int level, GameMode mode, const std::string& storeLink) {
  return "I just beat level " + std::to_string(level) + " on " + std::string(GameModeName(mode)) +
         " mode in SnapOpen 2! " + storeLink;
}

std::string ShareTexts::LevelCaption(int level, GameMode mode) {
  // The small size is closed before the large one opens, so the two do not nest; the large one
  // runs to the end of the text.
  return "<size=60>i just beat level " + std::to_string(level) + "\non " + std::string(GameModeName(mode)) +
         " mode in</size>\n<size=90>snapopen 2!";
}

std::string ShareTexts::LevelLine(int level) { return "Level " + std::to_string(level) + "\nComplete!"; }

std::string ShareTexts::PlacingMessage(int placement, const std::string& storeLink) {
  return "I just got " + Utilities::Ordinal(placement) + " place in multiplayer in SnapOpen 2! " + storeLink;
}

std::string ShareTexts::PlacingCaption(int placement) {
  return "i placed " + Utilities::Ordinal(placement) + " in multiplayer in\n<size=90>snapopen 2!";
}

std::string ShareTexts::UrlEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are read unsigned so that the shift gives 0 to 15 for non-ASCII text too, where a
  // negative char would index outside kHex.
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low: a space is 0x20 and becomes %20, and a two-byte UTF-8 letter
      // becomes two such groups.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace SnapOpen

// The words of a share: the message posted with the picture and the caption drawn on
// it, for each variant. Pure, so they are checked without drawing.
#pragma once

#include <string>

#include "lock/GameMode.h"

namespace SnapOpen {

class ShareTexts {
 public:
  ShareTexts() = delete;

  static std::string HatMessage(const std::string& displayName, const std::string& storeLink);
  static std::string HatCaption(const std::string& displayName);
  static std::string LevelMessage(int level, GameMode mode, const std::string& storeLink);
  static std::string LevelCaption(int level, GameMode mode);
  static std::string LevelLine(int level);
  static std::string PlacingMessage(int placement, const std::string& storeLink);
  static std::string PlacingCaption(int placement);

  // `text` percent-encoded for a URL's query (RFC 3986 unreserved characters kept).
  static std::string UrlEncode(const std::string& text);
};

}  // namespace SnapOpen

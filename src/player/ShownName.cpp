/*
 * Filters and judges player names one decoded character at a time. Both forms of Of and Refusal
 * walk the text through EachCharacter, so bytes that do not decode are treated alike when showing
 * a name and when checking one.
 */
#include "player/ShownName.h"

#include <algorithm>
#include <cctype>

#include "platform/backend/DisplayNameRule.h"
#include "platform/core/Utf8.h"

namespace SnapOpen {

namespace {

// Each character with its bytes; a byte that starts no valid character stands alone.
template <class F>
void EachCharacter(std::string_view text, F visit) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = engine::DecodeUtf8At(text.substr(i), c);
    // A length of 0 means nothing decoded; taking one byte anyway keeps the loop moving, and the
    // visitor gets U+FFFD with that raw byte.
    const std::size_t taken = length ? length : 1;
    visit(length ? c : char32_t{0xfffd}, text.substr(i, taken));
    i += taken;
  }
}

}  // namespace

std::string ShownName::Of(std::string_view stored) {
  std::string shown;
  EachCharacter(stored, [&](char32_t c, std::string_view bytes) {
    if (!IsInvisibleInName(c)) shown += bytes;
  });
  return shown;
}

std::string ShownName::Of(std::string_view stored, std::string_view id) {
  std::string shown = Of(stored);
  bool shows = false;
  // A name of spaces alone, or an empty one, leaves this false and falls through to the id.
  EachCharacter(shown, [&](char32_t c, std::string_view) { shows = shows || !IsSpaceInName(c); });
  if (shows) return shown;
  // An id of four characters or fewer is used whole; "ab12cd" starts at 2 and gives "PLAYER 12CD".
  std::string tag(id.substr(id.size() > 4 ? id.size() - 4 : 0));
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::string(kDefaultPrefix) + tag;
}

std::string_view ShownName::Refusal(std::string_view typed) {
  std::u32string codes;
  EachCharacter(typed, [&](char32_t c, std::string_view) { codes.push_back(c); });
  switch (NewDisplayNameFault(codes)) {
    case DisplayNameFault::Blank:
      return "Type a name: spaces alone show nothing";
    case DisplayNameFault::Invisible:
      return "A name cannot hold invisible characters";
    case DisplayNameFault::TooLong:
      return "That name is too long";
    case DisplayNameFault::None:
      break;
  }
  return {};
}

}  // namespace SnapOpen

// How a player's name is shown, and whether a typed one may be sent. Names are shown as
// stored minus any invisible characters (one stored before the rule could hide them);
// a player without a name reads as "PLAYER " and the end of their id, on screen only:
// nothing is stored for them.
#pragma once

#include <string>
#include <string_view>

namespace SnapOpen {

class ShownName {
 public:
  ShownName() = delete;

  static constexpr std::string_view kDefaultPrefix = "PLAYER ";

  // The stored name with its invisible characters removed.
  static std::string Of(std::string_view stored);
  // The same, or, when nothing of it shows, "PLAYER " with the last four characters of
  // `id` (a player id, an actor number), upper-cased.
  static std::string Of(std::string_view stored, std::string_view id);
  // Why the name entry refuses `typed` as a new name, in the player's words; empty when
  // it may be sent.
  static std::string_view Refusal(std::string_view typed);
};

}  // namespace SnapOpen

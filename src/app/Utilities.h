// Text helpers the screens share: ordinal numbers for placings and a counter that
// counts a text up (or down) to a new value.
#pragma once

#include <string>

#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Text;
}

class Utilities {
 public:
  Utilities() = delete;

  // The number followed by its English suffix with no space: "1st", "12th", "22nd".
  // The suffix follows the remainders of the number as written, so a negative number
  // always gets "th".
  static std::string Ordinal(int number);

  // Counts `textBox` from `from` to `to` over `duration` seconds, showing whole numbers.
  // The count dies with the text.
  static engine::Tween AnimateText(engine::Text& textBox, float from, float to, float duration);
};

}  // namespace SnapOpen

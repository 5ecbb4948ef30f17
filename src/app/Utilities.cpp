/*
 * Makes the text for placings and running counters; the counter is a tween that rewrites its text
 * on each update.
 */
#include "app/Utilities.h"

#include <cmath>
#include <string>

#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

std::string Utilities::Ordinal(int number) {
  const char* suffix = "th";
  // The tens digit decides first: 112 has a 1 there and stays "th", while 22 goes on to "nd".
  if ((number / 10) % 10 != 1) {
    switch (number % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return std::to_string(number) + suffix;
}

engine::Tween Utilities::AnimateText(engine::Text& textBox, float from, float to, float duration) {
  // The tween holds a bare pointer, so SetTarget below must tie it to the text's lifetime.
  auto* text = &textBox;
  return engine::Tweens::Float(from, to, duration, [text](float value) {
           // Rounded half away from zero; a value just below zero shows "0", not "-0".
           long shown = std::lround(value);
           text->text = std::to_string(shown);
         })
      .SetTarget(textBox);
}

}  // namespace SnapOpen

/*
 * Lays out each word letter by letter from estimated widths, since every letter is its own node.
 * LogoWordWidth and Word add up the same widths, which keeps a word centred in its holder.
 */
#include "scenes/LogoBuilder.h"

#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/render/Color.h"
#include "platform/render/text/Text.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

// Added after every letter, the last included, so a word's width contains one gap per letter.
constexpr float kGap = .1f;  // between letters, ems

// Rough widths of the title's capitals in ems, so the letters sit evenly apart.
float LetterWidth(char c) {
  switch (c) {
    case 'O': return .82f;
    case 'A': case 'N': return .74f;
    case 'S': return .64f;
    case 'P': case 'E': return .6f;
    default: return .7f;
  }
}

Node& Word(Node& parent, std::string name, const std::string& word, glm::vec2 at, float size,
           const std::vector<Color>& colors) {
  // SNAP at size 100 takes (2.72 + 4 * .1) * 100 = 312 units, so x starts at -156 and the S, 74
  // wide, is centred at -119.
  const float total = LogoWordWidth(word.c_str(), size);
  Node& holder = ui::Node(parent, std::move(name), ui::kCentre, at, {total, size * 1.2f});
  float x = -total / 2.f;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const float width = (LetterWidth(word[i]) + kGap) * size;
    // The box is wider than the letter's step, so a glyph broader than its estimate still has
    // room.
    Node& letter = ui::Node(holder, std::string("Letter ") + word[i], ui::kCentre, {x + width / 2.f, 0.f},
                            {width * 1.4f, size * 1.2f});
    x += width;
    letter.localEulerAngles.z = (i % 2 == 0 ? 4.f : -4.f);
    // Colours repeat when the word is longer than the list, which must not be empty: with three
    // colours the fourth letter takes the first again.
    auto& text = ui::Label(letter, std::string(1, word[i]), size, colors[i % colors.size()]);
    text.shadow.enabled = true;
    text.shadow.color = Color::FromHex("#140A33").WithAlpha(.55f);
    text.shadow.offset = {0.f, -.08f};
    text.outline.enabled = true;
    text.outline.color = Color::FromHex("#FFFFFF");
    text.outline.thickness = .06f;
  }
  return holder;
}

}  // namespace

float LogoWordWidth(const char* word, float size) {
  float total = 0.f;
  for (const char* c = word; *c; ++c) total += (LetterWidth(*c) + kGap) * size;
  return total;
}

LogoWords BuildLogoWords(Node& parent, glm::vec2 snapAt, glm::vec2 openAt, float size) {
  const std::vector<Color> warm{Color::FromHex("#FFE066"), Color::FromHex("#FF9F43"), Color::FromHex("#FF6B9A")};
  const std::vector<Color> cool{Color::FromHex("#7CF3D0"), Color::FromHex("#6FD3FF"), Color::FromHex("#C79BFF")};
  return {Word(parent, "Title Snap", "SNAP", snapAt, size, warm), Word(parent, "Title Open", "OPEN", openAt, size, cool)};
}

}  // namespace SnapOpen

// Lays styled runs out into one quad per visible character, inside a rectangle of the
// text's local space (y up). Pure: it reads glyph metrics from a Font and nothing else.
//
// Lines break at '\n' and, when wrapping, after the spaces before the word that would
// cross the right edge (a word wider than the whole line breaks between characters).
// Sizes in tags that are percent or em resolve against the base font size; plain units
// are the text's units. Auto-size shrinks everything, plain-unit tags included, until
// the text fits or the minimum size is reached.
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Texture.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/RichText.h"

namespace SnapOpen::engine {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

struct TextLayoutSettings {
  float fontSize = 36.f;          // text units per em
  float characterSpacing = 0.f;   // hundredths of an em, after every character
  float lineSpacing = 1.f;        // multiplies the font's line height
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  bool wrap = false;              // break lines to stay inside the rectangle's width
  bool autoSize = false;          // shrink to fit the rectangle
  float minFontSize = 10.f;
  bool operator==(const TextLayoutSettings&) const = default;
};

// One visible character. Effects may move the corners after layout.
struct CharQuad {
  std::array<glm::vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
  const Texture* texture = nullptr;
  glm::vec2 uvMin{0.f}, uvMax{0.f};  // texture pixels, top-left origin
  Color color;                        // from colour tags; white where there is none
  std::size_t index = 0;              // the character's place in the parsed text
  float baseline = 0.f;               // its baseline, vertical offset included
};

struct TextLine {
  std::size_t firstChar = 0, endChar = 0;  // parsed characters [first, end), break excluded
  float left = 0.f, width = 0.f;
  float baseline = 0.f;
  float ascent = 0.f, descent = 0.f;
};

class TextLayout {
 public:
  void Build(const std::vector<TextRun>& runs, Font& font, const TextLayoutSettings& settings,
             glm::vec2 rectMin, glm::vec2 rectMax);

  std::vector<CharQuad>& quads() { return quads_; }
  const std::vector<CharQuad>& quads() const { return quads_; }
  const std::vector<TextLine>& lines() const { return lines_; }
  // Parsed characters, line breaks and spaces included.
  std::size_t characterCount() const { return characterCount_; }
  // The base size used, after auto-size.
  float fontSize() const { return fontSize_; }
  // At the requested size: the widest line when only '\n' breaks lines, and the height
  // of the lines as they wrap inside the rectangle.
  float preferredWidth() const { return preferredWidth_; }
  float preferredHeight() const { return preferredHeight_; }
  // Box of the quads as laid out; both corners at the rectangle's centre when empty.
  glm::vec2 boundsMin() const { return boundsMin_; }
  glm::vec2 boundsMax() const { return boundsMax_; }

 private:
  std::vector<CharQuad> quads_;
  std::vector<TextLine> lines_;
  std::size_t characterCount_ = 0;
  float fontSize_ = 0.f;
  float preferredWidth_ = 0.f, preferredHeight_ = 0.f;
  glm::vec2 boundsMin_{0.f}, boundsMax_{0.f};
};

}  // namespace SnapOpen::engine

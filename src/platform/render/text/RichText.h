// The rich-text markup of on-screen text, turned into runs of characters that share a
// style. Tags, case-insensitive: <size=150%> or <size=40> (percent of the base size, or
// absolute in the text's units), <cspace=0.1em> or <cspace=5> (extra space after each
// character), <voffset=0.3em> (raise), <color=#RRGGBB[AA]>, <b>, each closed by its
// </name>, which restores what the matching opening tag replaced; and <br> for a line
// break. Anything that is not one of these tags, well formed, is shown as it was written.
// Line breaks stay in the runs as '\n'. UTF-8 passes through untouched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"

namespace SnapOpen::engine {

// A length written in a tag: plain (the text's units), em, or percent.
struct TextLength {
  enum class Unit { Units, Em, Percent };
  float value = 0.f;
  Unit unit = Unit::Units;

  // `em` is what 1em means here; plain units are multiplied by `unitScale` (auto-size).
  float Resolve(float em, float unitScale = 1.f) const;
  bool operator==(const TextLength&) const = default;
};

struct TextStyle {
  TextLength size{100.f, TextLength::Unit::Percent};  // em and percent: of the base size
  TextLength characterSpacing;                         // em and percent: of this size
  TextLength verticalOffset;                           // em and percent: of this size
  Color color;  // multiplies the text's colour, so white text shows it exactly
  bool bold = false;  // read, not drawn differently: the game's font is bold already
  bool operator==(const TextStyle&) const = default;
};

struct TextRun {
  std::string text;
  TextStyle style;
  bool operator==(const TextRun&) const = default;
};

class RichText {
 public:
  // With `richText` false every character is literal (player-chosen names).
  // Neighbouring runs of the same style are merged; empty runs are dropped.
  static std::vector<TextRun> Parse(std::string_view source, bool richText = true);
};

}  // namespace SnapOpen::engine

/*
 * Turns styled runs into positioned quads in three stages. Build decodes the runs into one list of
 * characters, each pointing at its run's style; an Arranger measures them at a given scale and
 * breaks and stacks them into lines; Build then aligns the lines in the rectangle and emits the
 * quads. Auto-size repeats measuring and arranging at smaller scales until it has a fitting one.
 * Arrange reads what the last Measure stored, so each change of scale needs Measure first.
 */
#include "platform/render/text/TextLayout.h"

#include <algorithm>
#include <glm/common.hpp>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/core/Utf8.h"

namespace SnapOpen::engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Invalid bytes become U+FFFD, one per byte, so a bad name still shows something.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8At(s.substr(i), c);
    out.push_back(length ? c : kReplacement);
    // A length of zero marks an invalid byte; stepping over it by one keeps the loop moving.
    i += length ? length : 1;
  }
}

// The style is borrowed from the run, so the runs must stay in place while Build works.
struct Item {
  char32_t c;
  const TextStyle* style;
};

// The glyph stays null for a line break and for a character the font lacks; such an entry has no
// advance but keeps its size.
struct Metric {
  const Glyph* glyph = nullptr;
  float size = 0.f, advance = 0.f, spacing = 0.f, voffset = 0.f;
};

struct Arrangement {
  std::vector<TextLine> lines;  // baselines from the top of the block at 0
  std::vector<float> gaps;      // the font's line gap below each line
  std::vector<float> x;         // pen position of each character from its line's start
  float width = 0.f, height = 0.f;
};

// The no-break space U+00A0 is not listed, so a line does not break at it.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

class Arranger {
 public:
  Arranger(const std::vector<Item>& items, Font& font, const TextLayoutSettings& settings)
      : items_(items), font_(font), settings_(settings) {}

  // Fills one Metric per character for this scale, replacing the previous ones. A characterSpacing
  // of 5 at size 36 adds 5 / 100 * 36 = 1.8 units after each character.
  void Measure(float scale) {
    metrics_.assign(items_.size(), {});
    float base = settings_.fontSize * scale;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const TextStyle& style = *items_[i].style;
      Metric& m = metrics_[i];
      m.size = std::max(0.f, style.size.Resolve(base, scale));
      m.spacing = style.characterSpacing.Resolve(m.size, scale) + settings_.characterSpacing / 100.f * m.size;
      m.voffset = style.verticalOffset.Resolve(m.size, scale);
      // A break keeps the size set above, which gives an empty line its height.
      if (items_[i].c == U'\n') continue;
      m.glyph = font_.FindGlyph(items_[i].c);
      if (m.glyph) m.advance = m.glyph->advance * m.size;
    }
  }

  const Metric& metric(std::size_t i) const { return metrics_[i]; }

  // Fills lines greedily. With "ab cd", advances of 10, no kerning or spacing and maxWidth 35, the
  // space sets breakEnd 2 and resume 3; c would end at 40, so the line [0, 2) is closed and c
  // starts the next one at 0.
  Arrangement Arrange(float maxWidth) const {
    Arrangement a;
    a.x.assign(items_.size(), 0.f);
    const std::size_t n = items_.size();
    if (n == 0) return a;
    std::size_t start = 0;
    float emptyLineSize = 0.f;  // a last line after a final '\n' takes the break's size
    while (true) {
      // One paragraph: up to the next '\n' or the end, split where it overflows.
      float pen = 0.f;
      std::size_t breakEnd = start, resume = 0;  // resume == 0: no break chance yet
      std::size_t j = start;
      for (; j < n && items_[j].c != U'\n'; ++j) {
        char32_t c = items_[j].c;
        // Kerning applies only within a line, so the first character after a break starts exactly
        // at 0.
        if (j > start) pen += font_.Kerning(items_[j - 1].c, c) * metrics_[j].size;
        a.x[j] = pen;
        // Spaces are exempt and may hang over the edge. The test on j > start puts at least one
        // character on each line, however narrow the width, so the loop moves on.
        if (!IsSpace(c) && j > start && pen + metrics_[j].advance > maxWidth) {
          bool atSpaces = resume != 0 && breakEnd > start;
          a.lines.push_back(MakeLine(a, start, atSpaces ? breakEnd : j, std::nullopt, emptyLineSize));
          start = atSpaces ? resume : j;
          j = start - 1;  // the loop's ++j lands on the new line's first character
          pen = 0.f;
          resume = 0;
          breakEnd = start;
          continue;
        }
        if (IsSpace(c)) {
          // Several spaces in a row count as one gap: for "a  b" breakEnd stays 1 while resume
          // moves to 3, so neither line gets the spaces.
          if (j == start || !IsSpace(items_[j - 1].c)) breakEnd = j;
          resume = j + 1;
        }
        pen += metrics_[j].advance + metrics_[j].spacing;
      }
      bool broke = j < n;
      a.lines.push_back(MakeLine(a, start, j, broke ? std::optional(j) : std::nullopt, emptyLineSize));
      if (!broke) break;
      emptyLineSize = metrics_[j].size;
      // After a final '\n' start equals n, and one more pass adds the empty last line before the
      // loop ends.
      start = j + 1;
    }
    Stack(a);
    return a;
  }

 private:
  const std::vector<Item>& items_;
  Font& font_;
  const TextLayoutSettings& settings_;
  std::vector<Metric> metrics_;

  TextLine MakeLine(Arrangement& a, std::size_t first, std::size_t end, std::optional<std::size_t> lineBreak,
                    float emptyLineSize) const {
    TextLine line;
    line.firstChar = first;
    line.endChar = end;
    // The width stops at the last character's advance; the extra spacing after it is left out, so
    // it does not shift centred or right-aligned lines.
    if (end > first) line.width = a.x[end - 1] + metrics_[end - 1].advance;
    float size = 0.f;
    for (std::size_t k = first; k < end; ++k) size = std::max(size, metrics_[k].size);
    if (lineBreak) size = std::max(size, metrics_[*lineBreak].size);
    if (end == first && !lineBreak) size = emptyLineSize;
    line.ascent = font_.ascent() * size;
    line.descent = font_.descent() * size;
    a.gaps.push_back((font_.lineHeight() - font_.ascent() - font_.descent()) * size);
    a.width = std::max(a.width, line.width);
    return line;
  }

  // Baselines go down from 0 with y up. Two lines with ascent 30, descent 8, gap 2 and lineSpacing
  // 1 get baselines -30 and -70, and the height is 70 + 8 = 78.
  void Stack(Arrangement& a) const {
    float baseline = 0.f, previousBottom = 0.f;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
      TextLine& line = a.lines[i];
      baseline = i == 0 ? -line.ascent : baseline - settings_.lineSpacing * (previousBottom + line.ascent);
      line.baseline = baseline;
      previousBottom = line.descent + a.gaps[i];
    }
    if (!a.lines.empty()) a.height = -(a.lines.back().baseline - a.lines.back().descent);
  }
};

}  // namespace

void TextLayout::Build(const std::vector<TextRun>& runs, Font& font, const TextLayoutSettings& settings,
                       glm::vec2 rectMin, glm::vec2 rectMax) {
  std::vector<Item> items;
  std::vector<char32_t> decoded;
  for (const TextRun& run : runs) {
    decoded.clear();
    DecodeUtf8(run.text, decoded);
    for (char32_t c : decoded) items.push_back({c, &run.style});
  }
  quads_.clear();
  lines_.clear();
  characterCount_ = items.size();

  const glm::vec2 rectSize = rectMax - rectMin;
  constexpr float kUnbounded = std::numeric_limits<float>::infinity();
  // The small margin keeps a line that measures exactly the rectangle's width from wrapping
  // through rounding.
  const float wrapWidth = settings.wrap ? rectSize.x + 1e-4f * std::max(1.f, rectSize.x) : kUnbounded;

  Arranger arranger(items, font, settings);
  arranger.Measure(1.f);
  Arrangement arranged = arranger.Arrange(wrapWidth);
  preferredWidth_ = settings.wrap ? arranger.Arrange(kUnbounded).width : arranged.width;
  preferredHeight_ = arranged.height;

  float scale = 1.f;
  auto fits = [&](const Arrangement& a) {
    constexpr float kSlack = 1e-4f;  // float error, not a real overflow
    return a.width <= rectSize.x * (1.f + kSlack) + kSlack && a.height <= rectSize.y * (1.f + kSlack) + kSlack;
  };
  if (settings.autoSize && settings.fontSize > 0.f && !fits(arranged)) {
    // The cap at 1 means auto-size never enlarges: a minimum of 10 for size 36 gives about 0.28, a
    // minimum of 50 gives 1.
    float lo = std::min(1.f, settings.minFontSize / settings.fontSize), hi = 1.f;
    arranger.Measure(lo);
    // If even the smallest scale overflows, it is used as it is. Otherwise lo is a scale that fits
    // throughout, and 12 halvings shrink the interval to 1/4096 of its start.
    if (fits(arranger.Arrange(wrapWidth))) {
      for (int step = 0; step < 12; ++step) {
        float mid = (lo + hi) / 2.f;
        arranger.Measure(mid);
        (fits(arranger.Arrange(wrapWidth)) ? lo : hi) = mid;
      }
    }
    scale = lo;
    // The last trial may have been a scale that did not fit; the quads below read these metrics,
    // which must match the arrangement.
    arranger.Measure(scale);
    arranged = arranger.Arrange(wrapWidth);
  }
  fontSize_ = settings.fontSize * scale;

  // In a rectangle from -50 to 50 a middle-aligned block of height 40 gets its top at 20 and so
  // reaches down to -20.
  float top = settings.vertical == VerticalAlignment::Top      ? rectMax.y
              : settings.vertical == VerticalAlignment::Bottom ? rectMin.y + arranged.height
                                                               : (rectMin.y + rectMax.y + arranged.height) / 2.f;
  const glm::vec2 center = (rectMin + rectMax) / 2.f;
  // Starting inside out lets the first quad set both corners.
  boundsMin_ = glm::vec2(std::numeric_limits<float>::max());
  boundsMax_ = glm::vec2(std::numeric_limits<float>::lowest());
  for (TextLine line : arranged.lines) {
    line.baseline += top;
    line.left = settings.horizontal == HorizontalAlignment::Left    ? rectMin.x
                : settings.horizontal == HorizontalAlignment::Right ? rectMax.x - line.width
                                                                    : center.x - line.width / 2.f;
    for (std::size_t k = line.firstChar; k < line.endChar; ++k) {
      const Metric& m = arranger.metric(k);
      // Characters without a picture give no quad, yet k counts them, so a quad's index can differ
      // from its position in quads_.
      if (!m.glyph || !m.glyph->texture || m.size <= 0.f) continue;
      const float x = line.left + arranged.x[k], y = line.baseline + m.voffset;
      const glm::vec2 lo{x + m.glyph->min.x * m.size, y + m.glyph->min.y * m.size};
      const glm::vec2 hi{x + m.glyph->max.x * m.size, y + m.glyph->max.y * m.size};
      CharQuad q;
      q.corners = {glm::vec2{lo.x, lo.y}, glm::vec2{lo.x, hi.y}, glm::vec2{hi.x, hi.y}, glm::vec2{hi.x, lo.y}};
      q.texture = m.glyph->texture;
      q.uvMin = m.glyph->uvMin;
      q.uvMax = m.glyph->uvMax;
      q.color = items[k].style->color;
      q.index = k;
      q.baseline = y;
      quads_.push_back(q);
      boundsMin_ = glm::min(boundsMin_, lo);
      boundsMax_ = glm::max(boundsMax_, hi);
    }
    lines_.push_back(line);
  }
  if (quads_.empty()) boundsMin_ = boundsMax_ = center;
}

}  // namespace SnapOpen::engine

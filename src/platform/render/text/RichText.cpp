/*
 * Parses markup in one pass over the text, cutting it into runs at each recognised tag. The parser
 * holds the current style and, for each property, a stack of the values that opening tags
 * replaced. Text is appended under the style in force at that moment, so the text before a tag
 * must be handed over before the tag is applied.
 */
#include "platform/render/text/RichText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace SnapOpen::engine {

// With em 40, 150% gives 60 and 0.5em gives 20. Only plain units take unitScale: 40 at a scale of
// 0.5 gives 20.
float TextLength::Resolve(float em, float unitScale) const {
  switch (unit) {
    case Unit::Em: return value * em;
    case Unit::Percent: return value / 100.f * em;
    case Unit::Units: break;
  }
  return value * unitScale;
}

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only `s` is lowered, so `suffix` must be passed in lower case.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         Lower(s.substr(s.size() - suffix.size())) == suffix;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// Writes `out` only on success. A "px" suffix means the same as none: plain units.
bool ParseLength(std::string_view v, TextLength& out) {
  v = Unquote(v);
  TextLength length;
  if (EndsWith(v, "%")) {
    length.unit = TextLength::Unit::Percent;
    v.remove_suffix(1);
  } else if (EndsWith(v, "em")) {
    length.unit = TextLength::Unit::Em;
    v.remove_suffix(2);
  } else if (EndsWith(v, "px")) {
    v.remove_suffix(2);
  }
  if (v.empty()) return false;
  // strtof, not from_chars: some standard libraries still lack the float overload.
  // Only plain decimals: strtof would also take blanks, hex and "inf".
  if (v.find_first_not_of("0123456789.+-eE") != std::string_view::npos) return false;
  const std::string digits(v);
  char* end = nullptr;
  // strtof sets errno only on failure, so an old value must be cleared first. The check below then
  // rejects overflow such as "1e99", and the end pointer rejects leftovers such as "1-2".
  errno = 0;
  length.value = std::strtof(digits.c_str(), &end);
  if (errno != 0 || end != digits.c_str() + digits.size() || !std::isfinite(length.value)) return false;
  out = length;
  return true;
}

bool ParseColor(std::string_view v, Color& out) {
  v = Unquote(v);
  if (v.empty() || v.front() != '#') return false;
  std::string_view digits = v.substr(1);
  if (digits.size() != 6 && digits.size() != 8) return false;
  // Every digit is checked here, so FromHex is reached only with '#' and 6 or 8 hex digits.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return false;
  out = Color::FromHex(std::string(v).c_str());
  return true;
}

class Parser {
 public:
  std::vector<TextRun> runs;

  void Append(std::string_view text) {
    if (text.empty()) return;
    // Comparing with the last run joins text again when tags between the pieces changed nothing,
    // as in "a<b></b>c", which gives one run "ac".
    if (!runs.empty() && runs.back().style == style_) {
      runs.back().text += text;
    } else {
      runs.push_back({std::string(text), style_});
    }
  }

  // `tag` is what stands between '<' and '>'; false when it is not a tag we know.
  bool Apply(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') return Close(Lower(tag.substr(1)));
    std::size_t eq = tag.find('=');
    std::string name = Lower(tag.substr(0, eq));
    if (eq == std::string_view::npos) {
      if (name == "br") {
        Append("\n");
        return true;
      }
      if (name == "b") {
        boldStack_.push_back(style_.bold);
        style_.bold = true;
        return true;
      }
      return false;
    }
    std::string_view value = tag.substr(eq + 1);
    TextLength length;
    if (name == "size") {
      // A negative size makes the tag literal text; spacing and offset below may be negative.
      if (!ParseLength(value, length) || length.value < 0.f) return false;
      return Push(sizeStack_, style_.size, length);
    }
    // The && stops before Push when the value is malformed, so a rejected tag leaves both stack
    // and style as they were.
    if (name == "cspace") return ParseLength(value, length) && Push(cspaceStack_, style_.characterSpacing, length);
    if (name == "voffset") return ParseLength(value, length) && Push(voffsetStack_, style_.verticalOffset, length);
    Color color;
    if (name == "color") return ParseColor(value, color) && Push(colorStack_, style_.color, color);
    return false;
  }

 private:
  TextStyle style_;
  // Separate stacks let tags close out of order: in "<b><size=50%></b>" the closing tag ends bold
  // and leaves the size at 50%.
  std::vector<TextLength> sizeStack_, cspaceStack_, voffsetStack_;
  std::vector<Color> colorStack_;
  std::vector<bool> boldStack_;

  template <class T>
  static bool Push(std::vector<T>& stack, T& slot, const T& value) {
    // The old value is saved before it is replaced, not combined: a 200% size inside a 50% one is
    // 200%, and closing it brings back 50%.
    stack.push_back(slot);
    slot = value;
    return true;
  }

  // A closing tag with nothing open is still a tag: it changes nothing.
  template <class T>
  static bool Pop(std::vector<T>& stack, T& slot) {
    if (!stack.empty()) {
      slot = stack.back();
      stack.pop_back();
    }
    return true;
  }

  bool Close(const std::string& name) {
    if (name == "size") return Pop(sizeStack_, style_.size);
    if (name == "cspace") return Pop(cspaceStack_, style_.characterSpacing);
    if (name == "voffset") return Pop(voffsetStack_, style_.verticalOffset);
    if (name == "color") return Pop(colorStack_, style_.color);
    if (name == "b") {
      bool bold = style_.bold;
      Pop(boldStack_, bold);
      style_.bold = bold;
      return true;
    }
    return false;
  }
};

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view source, bool richText) {
  Parser parser;
  if (!richText) {
    parser.Append(source);
    return std::move(parser.runs);
  }
  // Bytes from literalStart up to i have been scanned but not yet appended.
  std::size_t literalStart = 0, i = 0;
  while (i < source.size()) {
    if (source[i] != '<') {
      ++i;
      continue;
    }
    // A tag runs to the next '>'; another '<' first means this one is literal.
    std::size_t close = source.find_first_of("<>", i + 1);
    if (close == std::string_view::npos || source[close] == '<') {
      // With no bracket left, the rest is literal. Otherwise scanning resumes at the next '<',
      // which may open a tag: in "a < b <b>c" the first '<' stays text and "c" is bold.
      i = close == std::string_view::npos ? source.size() : close;
      continue;
    }
    parser.Append(source.substr(literalStart, i - literalStart));
    // An unknown or malformed tag is appended with its brackets; the style has not changed, so it
    // joins the text before it.
    if (!parser.Apply(source.substr(i + 1, close - i - 1))) parser.Append(source.substr(i, close + 1 - i));
    literalStart = i = close + 1;
  }
  parser.Append(source.substr(literalStart));
  // `runs` is a member, not a local, so without the move it would be copied.
  return std::move(parser.runs);
}

}  // namespace SnapOpen::engine

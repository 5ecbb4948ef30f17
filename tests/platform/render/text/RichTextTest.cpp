/*
 * Checks how markup is cut into styled runs and how tag lengths turn into sizes. Describe flattens
 * the parsed runs into one string, so each table row compares text, run boundaries and styles in a
 * single equality. Styles equal to the default TextStyle are left out, which lets unstyled text be
 * expected exactly as written.
 */
#include "platform/render/text/RichText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace SnapOpen::engine {
namespace {

// %g drops trailing zeros, so 150 percent gives "150%" and 1.5 em gives "1.5em"; plain units get
// no suffix.
std::string LengthText(const TextLength& l) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g%s", l.value,
                l.unit == TextLength::Unit::Percent ? "%" : l.unit == TextLength::Unit::Em ? "em" : "");
  return buffer;
}

// Runs as "text{style}|text": only what differs from the base style is written.
std::string Describe(const std::vector<TextRun>& runs) {
  const TextStyle base;
  std::string out;
  for (const TextRun& run : runs) {
    // The separator makes run boundaries visible: "xy{b}|z" passes only if x and y were merged
    // into one run.
    if (!out.empty()) out += "|";
    out += run.text;
    const TextStyle& s = run.style;
    // Expected strings must list the styles in this order: size, cspace, voffset, color, b. A tag
    // that sets the default value, such as size=100%, leaves no trace.
    if (s.size != base.size) out += "{size=" + LengthText(s.size) + "}";
    if (s.characterSpacing != base.characterSpacing) out += "{cspace=" + LengthText(s.characterSpacing) + "}";
    if (s.verticalOffset != base.verticalOffset) out += "{voffset=" + LengthText(s.verticalOffset) + "}";
    if (s.color != base.color) {
      char hex[16];
      // Rounds instead of truncating, so that 0x80, stored as 128/255, comes back as 80 even if
      // the product lands just under 128.
      auto byte = [](float f) { return static_cast<int>(std::lround(f * 255.f)); };
      std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", byte(s.color.r), byte(s.color.g), byte(s.color.b),
                    byte(s.color.a));
      out += std::string("{color=") + hex + "}";
    }
    if (s.bold) out += "{b}";
  }
  return out;
}

// A closing tag restores the previous value of its own kind only, so tags may close out of order:
// in the voffset case, size is still open when voffset ends. Closers without an opener vanish, and
// unclosed tags last to the end of the text.
TEST(RichTextTest, TagsBecomeStyledRuns) {
  struct Case {
    const char* source;
    const char* runs;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a<size=150%>b</size>c", "a|b{size=150%}|c"},
      {"<size=40>x", "x{size=40}"},
      {"<size=1.5em>x", "x{size=1.5em}"},
      {"<SIZE=70%>CURRENT HAT <SIZE=100%>\nName", "CURRENT HAT {size=70%}|\nName"},
      {"<size=50%>a<size=200%>b</size>c</size>d", "a{size=50%}|b{size=200%}|c{size=50%}|d"},
      {"<cspace=0.1em>a</cspace><cspace=5>b", "a{cspace=0.1em}|b{cspace=5}"},
      {"<size=100%><cspace=-0.05>1</cspace></size><voffset=0.4em><size=40%><cspace=-0.02>st</cspace></voffset>",
       "1{cspace=-0.05}|st{size=40%}{cspace=-0.02}{voffset=0.4em}"},
      {"<color=#FF000080>r</color>w", "r{color=FF000080}|w"},
      {"<color=\"#00ff00\">g", "g{color=00FF00FF}"},
      {"<b>x</b>y", "x{b}|y"},
      {"<b><b>x</b>y</b>z", "xy{b}|z"},
      {"a<br>b<BR>c", "a\nb\nc"},
      {"a</size>b</color>c", "abc"},
      {"<size=50%>ab", "ab{size=50%}"},
      {"<size=50%></size>", ""},
      {"é<b>ü</b>", "é|ü{b}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(RichText::Parse(c.source)), c.runs) << c.source;
}

TEST(RichTextTest, UnknownAndMalformedTagsStayLiteral) {
  const char* literal[] = {
      "<",           "a < b > c",      "<size=150%",  "x>",         "<i>x</i>",     "<size=>x",
      "<size>x",     "<size=abc>x",    "<size=-5>x",  "<size=5qq>", "< size=5>",    "<size=5 >",
      "<b=1>x",      "</size=5>",      "<br/>",       "</br>",      "<color=#F00>", "<color=red>",
      "<color=#GG0000>", "<cspace=1e>", "<size=é>ñ",   "<>",
  };
  // The source is its own expected value. That also requires the literal pieces to be joined into
  // one run, as a second run would add a "|".
  for (const char* source : literal) EXPECT_EQ(Describe(RichText::Parse(source)), source) << source;

  // A '<' with another '<' before its '>' is literal; the second one may open a tag.
  EXPECT_EQ(Describe(RichText::Parse("<<b>x")), "<|x{b}");
  EXPECT_EQ(Describe(RichText::Parse("1 < 2 <size=50%>x")), "1 < 2 |x{size=50%}");
}

TEST(RichTextTest, PlainModeShowsEverything) {
  EXPECT_EQ(Describe(RichText::Parse("<b>Tom</b><br>", false)), "<b>Tom</b><br>");
  EXPECT_EQ(RichText::Parse("", false).size(), 0u);
}

// Percent and em are relative to the first argument: 150% of 40 is 60, and 0.5 em of 40 is 20. The
// second argument scales plain units only: 30 * 0.5 is 15, while the em result ignores it.
TEST(RichTextTest, LengthsResolveAgainstTheirReference) {
  EXPECT_FLOAT_EQ((TextLength{150.f, TextLength::Unit::Percent}).Resolve(40.f), 60.f);
  EXPECT_FLOAT_EQ((TextLength{0.5f, TextLength::Unit::Em}).Resolve(40.f, 0.5f), 20.f);
  EXPECT_FLOAT_EQ((TextLength{30.f, TextLength::Unit::Units}).Resolve(40.f, 0.5f), 15.f);
}

}  // namespace
}  // namespace SnapOpen::engine

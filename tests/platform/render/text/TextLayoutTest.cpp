#include "platform/render/text/TextLayout.h"

#include <gtest/gtest.h>

#include "FakeFont.h"

namespace SnapOpen::engine {
namespace {

// Font size 10 in a 100 × 100 rectangle centred on the origin, unless a test says else:
// a plain glyph advances 5, a line is 8 above and 2 below its baseline, lines are 12 apart.
class TextLayoutTest : public ::testing::Test {
 protected:
  testing::FakeFont font;
  TextLayoutSettings settings{.fontSize = 10.f};
  glm::vec2 rectMin{-50.f, -50.f}, rectMax{50.f, 50.f};
  TextLayout layout;

  const TextLayout& Lay(const std::string& text, bool richText = true) {
    layout.Build(RichText::Parse(text, richText), font, settings, rectMin, rectMax);
    return layout;
  }
  // Pen position of each quad: its left corner minus the glyph's 0.05 em bearing.
  std::vector<float> PenX(float size = 10.f) const {
    std::vector<float> xs;
    for (auto& q : layout.quads()) xs.push_back(q.corners[0].x - 0.05f * size);
    return xs;
  }
};

TEST_F(TextLayoutTest, QuadsSitOnTheBaselineInCornerOrder) {
  Lay("Ay");
  ASSERT_EQ(layout.quads().size(), 2u);
  const CharQuad& a = layout.quads()[0];
  EXPECT_FLOAT_EQ(a.baseline, 42.f);
  EXPECT_EQ(a.corners[0], glm::vec2(-49.5f, 42.f));  // bottom left
  EXPECT_EQ(a.corners[1], glm::vec2(-49.5f, 49.f));  // top left
  EXPECT_EQ(a.corners[2], glm::vec2(-45.5f, 49.f));  // top right
  EXPECT_EQ(a.corners[3], glm::vec2(-45.5f, 42.f));  // bottom right
  EXPECT_EQ(a.texture, &font.page);
  EXPECT_EQ(a.uvMax, glm::vec2(16.f, 16.f));
  EXPECT_FLOAT_EQ(layout.quads()[1].corners[0].y, 40.f);  // the descender
  EXPECT_EQ(layout.quads()[1].index, 1u);
  EXPECT_EQ(layout.boundsMin(), glm::vec2(-49.5f, 40.f));
  EXPECT_EQ(layout.boundsMax(), glm::vec2(-40.5f, 49.f));
}

TEST_F(TextLayoutTest, AlignsTheBlockInsideTheRectangle) {
  struct Case {
    HorizontalAlignment h;
    VerticalAlignment v;
    float left, baseline;
  } cases[] = {
      {HorizontalAlignment::Left, VerticalAlignment::Top, -50.f, 42.f},
      {HorizontalAlignment::Center, VerticalAlignment::Middle, -5.f, -3.f},
      {HorizontalAlignment::Right, VerticalAlignment::Bottom, 40.f, -48.f},
  };
  for (const Case& c : cases) {
    settings.horizontal = c.h;
    settings.vertical = c.v;
    Lay("AB");
    ASSERT_EQ(layout.lines().size(), 1u);
    EXPECT_FLOAT_EQ(layout.lines()[0].left, c.left) << int(c.h);
    EXPECT_FLOAT_EQ(layout.lines()[0].baseline, c.baseline) << int(c.v);
  }
  // Each line aligns on its own.
  settings.horizontal = HorizontalAlignment::Right;
  Lay("AB\nA");
  EXPECT_FLOAT_EQ(layout.lines()[1].left, 45.f);
}

TEST_F(TextLayoutTest, CharacterSpacingKerningAndMissingGlyphs) {
  settings.characterSpacing = 10.f;  // a tenth of an em: 1 unit
  Lay("AAA");
  EXPECT_EQ(PenX(), (std::vector<float>{-50.f, -44.f, -38.f}));
  EXPECT_FLOAT_EQ(layout.lines()[0].width, 17.f);  // no spacing after the last character

  settings.characterSpacing = 0.f;
  Lay("A<cspace=2>AA</cspace>A<cspace=0.1em>AA");
  EXPECT_EQ(PenX(), (std::vector<float>{-50.f, -45.f, -38.f, -31.f, -26.f, -20.f}));

  Lay("AVA");
  EXPECT_EQ(PenX(), (std::vector<float>{-50.f, -46.f, -41.f}));

  Lay("é☃A");  // one character each, the snowman blank and without width
  EXPECT_EQ(layout.characterCount(), 3u);
  ASSERT_EQ(layout.quads().size(), 2u);
  EXPECT_EQ(layout.quads()[1].index, 2u);
  EXPECT_FLOAT_EQ(PenX()[1], -45.f);

  Lay("\xFF\xC3");  // broken UTF-8: one stand-in per bad byte
  EXPECT_EQ(layout.characterCount(), 2u);
}

TEST_F(TextLayoutTest, SizeTagsScaleGlyphsAndTheLine) {
  Lay("A<size=200%>W</size>A");
  ASSERT_EQ(layout.quads().size(), 3u);
  EXPECT_FLOAT_EQ(layout.quads()[1].corners[2].x - layout.quads()[1].corners[0].x, 18.f);
  EXPECT_FLOAT_EQ(PenX()[2], -25.f);           // 5 + 20 after the start
  EXPECT_FLOAT_EQ(layout.lines()[0].baseline, 34.f);  // the big glyph's ascent sets the line

  struct Case {
    const char* text;
    float width;
  } cases[] = {
      {"<size=40>A", 20.f},       {"<size=1.5em>A", 7.5f},   {"<size=50%>A<size=200%>A</size>A", 2.5f + 10.f + 2.5f},
      {"<size=0>A", 0.f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Lay(c.text).lines()[0].width, c.width) << c.text;
  EXPECT_TRUE(Lay("<size=0>A").quads().empty());
}

TEST_F(TextLayoutTest, VerticalOffsetRaisesByTheCharactersOwnSize) {
  Lay("A<voffset=0.5em>A</voffset><size=40%><voffset=0.4em>st<voffset=3>A");
  ASSERT_EQ(layout.quads().size(), 5u);
  const float line = layout.lines()[0].baseline;
  EXPECT_FLOAT_EQ(layout.quads()[0].baseline, line);
  EXPECT_FLOAT_EQ(layout.quads()[1].baseline, line + 5.f);
  EXPECT_FLOAT_EQ(layout.quads()[3].baseline, line + 1.6f);
  EXPECT_FLOAT_EQ(layout.quads()[3].corners[0].y, line + 1.6f);
  EXPECT_FLOAT_EQ(layout.quads()[4].baseline, line + 3.f);
}

TEST_F(TextLayoutTest, LineBreaksStackLines) {
  Lay("AB\nC<br>D");
  ASSERT_EQ(layout.lines().size(), 3u);
  EXPECT_FLOAT_EQ(layout.lines()[1].baseline, 30.f);
  EXPECT_FLOAT_EQ(layout.lines()[2].baseline, 18.f);
  EXPECT_FLOAT_EQ(layout.lines()[1].left, -50.f);
  EXPECT_FLOAT_EQ(layout.preferredHeight(), 8.f + 12.f + 12.f + 2.f);

  EXPECT_EQ(Lay("A\n\nB").lines().size(), 3u);
  EXPECT_EQ(Lay("A\n").lines().size(), 2u);  // a final break still starts a line
  EXPECT_FLOAT_EQ(layout.preferredHeight(), 22.f);

  // Line height follows the biggest character on the line, the break included.
  Lay("<size=200%>A</size>\nB");
  EXPECT_FLOAT_EQ(layout.lines()[0].baseline, 50.f - 16.f);
  EXPECT_FLOAT_EQ(layout.lines()[1].baseline, 50.f - 16.f - (4.f + 4.f + 8.f));
  Lay("A<size=200%>\n</size>B");
  EXPECT_FLOAT_EQ(layout.lines()[0].baseline, 50.f - 16.f);

  settings.lineSpacing = 1.5f;
  Lay("A\nB");
  EXPECT_FLOAT_EQ(layout.lines()[1].baseline - layout.lines()[0].baseline, -18.f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesOrInsideWordsTooLong) {
  settings.wrap = true;
  rectMin = {0.f, 0.f};
  rectMax = {45.f, 100.f};
  auto spans = [&] {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (auto& l : layout.lines()) out.push_back({l.firstChar, l.endChar});
    return out;
  };
  using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

  Lay("AAAA AAAA AAAA");  // words of 20 and spaces of 2.5
  EXPECT_EQ(spans(), (Spans{{0, 9}, {10, 14}}));
  EXPECT_FLOAT_EQ(layout.lines()[0].width, 42.5f);  // the breaking space is not counted

  Lay("AAAA   AAAA AAAA");  // every space at the break is dropped
  EXPECT_EQ(spans(), (Spans{{0, 4}, {7, 16}}));

  Lay("AAAAAAAAAAAA");  // 60 wide: nine fit exactly
  EXPECT_EQ(spans(), (Spans{{0, 9}, {9, 12}}));

  Lay("AA\nAAAA AAAA AAAA");
  EXPECT_EQ(spans(), (Spans{{0, 2}, {3, 12}, {13, 17}}));

  rectMax.x = 1.f;  // narrower than any glyph: one per line, never none
  EXPECT_EQ(Lay("AAA").lines().size(), 3u);

  settings.wrap = false;
  rectMax.x = 45.f;
  EXPECT_EQ(Lay("AAAA AAAA AAAA").lines().size(), 1u);
}

TEST_F(TextLayoutTest, PreferredSizeIgnoresWrappingWidthButNotHeight) {
  Lay("AB\nWWWW ");
  EXPECT_FLOAT_EQ(layout.preferredWidth(), 42.5f);  // trailing spaces count on a line that ends by itself

  settings.wrap = true;
  rectMax.x = -20.f;  // 30 wide
  Lay("AAAA AAAA");
  EXPECT_FLOAT_EQ(layout.preferredWidth(), 42.5f);
  EXPECT_FLOAT_EQ(layout.preferredHeight(), 22.f);

  Lay("");
  EXPECT_TRUE(layout.lines().empty());
  EXPECT_FLOAT_EQ(layout.preferredWidth(), 0.f);
  EXPECT_FLOAT_EQ(layout.preferredHeight(), 0.f);
  EXPECT_EQ(layout.boundsMin(), glm::vec2(-35.f, 0.f));
}

TEST_F(TextLayoutTest, AutoSizeShrinksToFitDownToTheMinimum) {
  settings.fontSize = 20.f;
  settings.autoSize = true;
  settings.minFontSize = 4.f;
  rectMin = {0.f, 0.f};
  rectMax = {50.f, 100.f};

  Lay("AAAAAAAAAA");  // 100 wide at 20
  EXPECT_NEAR(layout.fontSize(), 10.f, 0.05f);
  EXPECT_LE(layout.lines()[0].width, 50.01f);
  EXPECT_FLOAT_EQ(layout.preferredWidth(), 100.f);  // still at the requested size

  Lay("<size=40>AAAAA");  // plain-unit sizes shrink along
  EXPECT_NEAR(layout.lines()[0].width, 50.f, 0.3f);

  rectMax = {50.f, 20.f};
  Lay("A\nA\nA");  // 16 + 24 + 24 + 4 = 68 tall at 20
  EXPECT_NEAR(layout.fontSize(), 20.f * 20.f / 68.f, 0.05f);

  rectMax = {5.f, 100.f};
  Lay("AAAAAAAAAA");
  EXPECT_FLOAT_EQ(layout.fontSize(), 4.f);

  Lay("AA");  // fits: untouched
  rectMax = {50.f, 100.f};
  EXPECT_FLOAT_EQ(Lay("AA").fontSize(), 20.f);
}

TEST_F(TextLayoutTest, ColourTagsReachTheQuads) {
  Lay("<color=#FF000080>A</color>A");
  EXPECT_EQ(layout.quads()[0].color, Color::FromHex("#FF000080"));
  EXPECT_EQ(layout.quads()[1].color, Color{});
  EXPECT_EQ(Lay("<b>A</b>", false).quads().size(), 8u);
}

}  // namespace
}  // namespace SnapOpen::engine

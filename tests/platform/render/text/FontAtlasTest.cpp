/*
 * Exercises glyph rasterising, page growth and font lookup with whatever real fonts the system
 * offers. The tests get an atlas from a FontLibrary, look up glyphs or lay out text with it, then
 * judge the result by adding up the alpha inside a glyph's uv rectangle, which is in page pixels.
 * SetUp skips a test when there is no default font, so the bodies use the atlas pointer without
 * checking it. Exact shapes depend on the installed face, so metrics are compared with loose
 * bounds.
 */
#include "platform/render/text/FontAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"

namespace SnapOpen::engine {
namespace {

// Pixels are 32 bits with alpha in the fourth byte, and rows follow each other without padding: on
// a page 64 wide, (3, 2) is pixel 131. The coordinates must lie on the page, as nothing checks
// them here.
std::uint8_t AlphaAt(const Texture& page, int x, int y) {
  return reinterpret_cast<const std::uint8_t*>(&page.pixels[static_cast<std::size_t>(y) * page.width + x])[3];
}

// The maximum edges are exclusive, so uv 8 to 16 covers eight columns. The sum counts coverage:
// 255 * 50 equals fifty fully opaque pixels.
int InkIn(const Texture& page, glm::vec2 uvMin, glm::vec2 uvMax) {
  int ink = 0;
  for (int y = static_cast<int>(uvMin.y); y < static_cast<int>(uvMax.y); ++y)
    for (int x = static_cast<int>(uvMin.x); x < static_cast<int>(uvMax.x); ++x) ink += AlphaAt(page, x, y);
  return ink;
}

class FontAtlasTest : public ::testing::Test {
 protected:
  FontLibrary library;
  FontAtlas* atlas = nullptr;

  void SetUp() override {
    atlas = library.Default();
    if (!atlas) GTEST_SKIP() << "fontconfig found no font";
  }
};

TEST_F(FontAtlasTest, RasterisesTextIntoTheAtlas) {
  TextLayout layout;
  layout.Build(RichText::Parse("LEVEL 3"), *atlas, {.fontSize = 100.f}, {0.f, 0.f}, {1000.f, 200.f});
  // The second L is quad 4, because the space comes after it and shifts only the digit.
  ASSERT_EQ(layout.quads().size(), 6u);  // the space has none
  for (const CharQuad& q : layout.quads()) {
    ASSERT_NE(q.texture, nullptr);
    // Corner 0 is bottom left and corner 2 top right, so these two checks demand a positive width
    // and height.
    EXPECT_GT(q.corners[2].x, q.corners[0].x);
    EXPECT_GT(q.corners[2].y, q.corners[0].y);
    EXPECT_LE(q.uvMax.x, q.texture->width);
    EXPECT_LE(q.uvMax.y, q.texture->height);
    EXPECT_GT(InkIn(*q.texture, q.uvMin, q.uvMax), 255 * 50) << q.index;
  }
  // Both Ls are one glyph in the atlas.
  EXPECT_EQ(layout.quads()[0].uvMin, layout.quads()[4].uvMin);
  EXPECT_GT(layout.quads()[0].texture->version, 0u);

  // Capitals stand on the baseline; descenders go below it.
  EXPECT_NEAR(atlas->FindGlyph(U'L')->min.y, 0.f, 0.03f);
  EXPECT_GT(atlas->FindGlyph(U'L')->max.y, 0.5f);
  EXPECT_LT(atlas->FindGlyph(U'g')->min.y, -0.1f);
  EXPECT_GT(atlas->ascent(), 0.5f);
  EXPECT_GT(atlas->descent(), 0.f);
  EXPECT_GE(atlas->lineHeight(), atlas->ascent() + atlas->descent() - 0.01f);

  // Looking a glyph up again draws nothing new.
  const std::uint64_t version = atlas->pages().back().version;
  // The addresses are compared: a repeated lookup must return the very same Glyph object, not an
  // equal one.
  EXPECT_EQ(atlas->FindGlyph(U'L'), atlas->FindGlyph(U'L'));
  EXPECT_EQ(atlas->pages().back().version, version);
  EXPECT_EQ(atlas->FindGlyph(U' ')->texture, nullptr);
  EXPECT_GT(atlas->FindGlyph(U' ')->advance, 0.f);
}

TEST_F(FontAtlasTest, FullPagesGiveWayToNewOnes) {
  FontAtlas& big = library.Get(atlas->path(), 300);  // big glyphs fill pages fast
  // A copy, so the later check uses the place first reported for the glyph. Its texture pointer
  // has to stay valid while pages are added.
  const Glyph first = *big.FindGlyph(U'A');
  const int firstInk = InkIn(*first.texture, first.uvMin, first.uvMax);
  std::vector<const Glyph*> glyphs;
  // 57 characters, the punctuation between 'Z' and 'a' included; none is blank, so each must have
  // a texture.
  for (char32_t c = U'B'; c <= U'z'; ++c) glyphs.push_back(big.FindGlyph(c));

  EXPECT_GT(big.pages().size(), 1u);
  for (const Texture& page : big.pages()) EXPECT_EQ(page.height, FontAtlas::kPageHeight);
  // Unchanged ink means that later glyphs neither cleared nor overwrote this one.
  EXPECT_EQ(InkIn(*first.texture, first.uvMin, first.uvMax), firstInk);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& a = *glyphs[i];
    ASSERT_NE(a.texture, nullptr);
    EXPECT_LE(a.uvMax.y, a.texture->height);
    for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
      const Glyph& b = *glyphs[j];
      // Two rectangles are apart if they are on different pages or separated along one axis.
      // Touching edges count as apart because the maximum is exclusive.
      bool apart = a.texture != b.texture || a.uvMax.x <= b.uvMin.x || b.uvMax.x <= a.uvMin.x ||
                   a.uvMax.y <= b.uvMin.y || b.uvMax.y <= a.uvMin.y;
      EXPECT_TRUE(apart) << char(U'B' + i) << " overlaps " << char(U'B' + j);
    }
  }
}

TEST_F(FontAtlasTest, LibrarySharesAtlasesAndFallsBack) {
  EXPECT_EQ(&library.Get(atlas->path()), atlas);
  // The pixel size is part of an atlas's identity, not just the path.
  EXPECT_NE(&library.Get(atlas->path(), 48), atlas);
  EXPECT_THROW(library.Get("/nonexistent/font.ttf"), std::runtime_error);

  // A missing explicit font gives way to the system's.
  FontLibrary misconfigured("/nonexistent/font.ttf");
  ASSERT_NE(misconfigured.Default(), nullptr);
  EXPECT_NE(misconfigured.Default()->path(), "/nonexistent/font.ttf");

  // Cyrillic, which the rounded face lacks, comes from the first fallback face, and
  // Chinese, which that one lacks too, from the next.
  const Glyph* missing = atlas->FindGlyph(U'\U0010FFFD');  // in no font: the missing-glyph box
  for (char32_t c : {U'Ж', U'李'}) {
    const Glyph* glyph = atlas->FindGlyph(c);
    ASSERT_NE(glyph, nullptr);
    ASSERT_NE(glyph->texture, nullptr) << static_cast<std::uint32_t>(c);
    EXPECT_GT(InkIn(*glyph->texture, glyph->uvMin, glyph->uvMax), 255 * 50) << static_cast<std::uint32_t>(c);
    // A missing-glyph box has ink too, so ink alone would not prove that a fallback face was used.
    // The glyph must also differ from the box in size.
    const glm::vec2 size = glyph->max - glyph->min, box = missing->max - missing->min;
    EXPECT_GT(std::abs(size.x - box.x) + std::abs(size.y - box.y), .1f) << static_cast<std::uint32_t>(c);
  }
}

TEST_F(FontAtlasTest, TextWithoutAFontUsesTheEnginesDefault) {
  Engine engine;
  Text& text = engine.scenes().CreateScene("s").CreateNode("label").AddComponent<Text>();
  text.text = "LEVEL 3";
  // The fixture's own library is not registered with this engine, so it does not help here.
  EXPECT_THROW(text.Refresh(), std::logic_error);  // no library registered

  FontAtlas* shared = engine.AddService<FontLibrary>().Default();
  ASSERT_NE(shared, nullptr);
  // The failed Refresh must not count as a finished layout: quads() has to lay the text out now
  // that a library exists.
  ASSERT_EQ(text.quads().size(), 6u);
  EXPECT_EQ(text.quads()[0].texture, &shared->pages().front());
}

}  // namespace
}  // namespace SnapOpen::engine

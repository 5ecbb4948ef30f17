/*
 * Checks when a Text component lays itself out again, what it draws and which rectangle it fills.
 * The fixture puts a Text with the measuring font on a 100 by 100 node and counts layouts through
 * onLayout. Changing a property does not lay out at once; the next Refresh, quads() or Draw does
 * so if something relevant changed. Draw then turns the stored quads into vertices, applying
 * colour, opacity and effects without a new layout.
 */
#include "platform/render/text/Text.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "FakeFont.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace SnapOpen::engine {
namespace {

// The declaration order matters: node is created through engine and text through node, and members
// are initialised from top to bottom.
class TextTest : public ::testing::Test {
 protected:
  Engine engine;
  Node& node = engine.scenes().CreateScene("text").CreateNode("label");
  Text& text = node.AddComponent<Text>();
  testing::FakeFont font;
  int layouts = 0;

  void SetUp() override {
    text.font = &font;
    text.fontSize = 10.f;
    node.rect.sizeDelta = {100.f, 100.f};
    text.onLayout.AddListener([this](std::vector<CharQuad>&) { ++layouts; });
  }

  // The scale applies first, then the translation, so (x, y) lands on (200 + x, 100 - y): the
  // corner (-49.5, 42) becomes (150.5, 58).
  DrawList Draw(float alpha = 1.f) {
    DrawList list;
    // Canvas units to pixels: y flipped, origin moved to (200, 100).
    DrawContext context{list, glm::scale(glm::translate(glm::mat4(1.f), {200.f, 100.f, 0.f}), {1.f, -1.f, 1.f}), alpha};
    text.Draw(context);
    return list;
  }
};

TEST_F(TextTest, LaysOutAgainOnlyWhenSomethingChanged) {
  text.text = "AB";
  text.Refresh();
  text.Refresh();
  EXPECT_EQ(text.quads().size(), 2u);
  EXPECT_EQ(layouts, 1);

  // Each of these is one new layout.
  std::function<void()> changes[] = {
      [&] { text.text = "ABC"; },
      [&] { text.fontSize = 12.f; },
      [&] { text.horizontalAlignment = HorizontalAlignment::Center; },
      [&] { text.characterSpacing = 10.f; },
      [&] { text.richText = false; },
      [&] { node.rect.sizeDelta = {80.f, 100.f}; },
      [&] { node.rect.pivot = {0.f, 0.f}; },
      [&] { text.size = glm::vec2(5.f, 5.f); },
      [&] { text.MarkChanged(); },
  };
  // The changes pile up on the same component, and each is followed by two refreshes: the first
  // must add one layout, the second none. After nine changes the count is 10.
  int expected = 1;
  for (auto& change : changes) {
    change();
    text.Refresh();
    text.Refresh();
    EXPECT_EQ(layouts, ++expected);
  }
  // Drawing state is not layout.
  text.color = Color{1.f, 0.f, 0.f, 0.5f};
  text.shadow.enabled = true;
  Draw();
  EXPECT_EQ(layouts, expected);
}

TEST_F(TextTest, MovedQuadsStayUntilTheNextLayout) {
  text.text = "A";
  // quads() lays out first and returns the stored quads for editing. The corner starts at 42,
  // which is the top edge 50 minus the ascent 8.
  text.quads()[0].corners[0] += glm::vec2(0.f, -7.f);
  Draw();
  EXPECT_FLOAT_EQ(text.quads()[0].corners[0].y, 42.f - 7.f);

  // A listener moves them on every layout.
  text.onLayout.AddListener([](std::vector<CharQuad>& quads) {
    for (auto& q : quads)
      for (auto& corner : q.corners) corner.y += 1.f;
  });
  text.text = "AA";
  // The new layout discards the earlier shift by -7, so the corner is 42 again, plus 1 from the
  // listener.
  EXPECT_FLOAT_EQ(text.quads()[1].corners[0].y, 43.f);
}

TEST_F(TextTest, DrawsTexturedQuadsInScreenPixels) {
  text.text = "<color=#00FF00>A</color>A";
  text.color = Color{1.f, 1.f, 1.f, 0.5f};
  DrawList list = Draw(0.5f);
  ASSERT_EQ(list.batches().size(), 1u);
  const DrawBatch& batch = list.batches()[0];
  EXPECT_EQ(batch.texture, font.page.id());
  // Each quad is two triangles, six vertices, so the second letter starts at vertex 6.
  ASSERT_EQ(batch.vertices.size(), 12u);

  const Vertex& bottomLeft = batch.vertices[0];
  EXPECT_EQ(bottomLeft.position, glm::vec2(200.f - 49.5f, 100.f - 42.f));
  // Pixel uvs are divided by the 64 by 32 page. Page rows run downwards, so the bottom corner
  // takes uvMax.y, 16 / 32, and the top one uvMin.y, 0.
  EXPECT_EQ(bottomLeft.uv, glm::vec2(8.f / 64.f, 16.f / 32.f));
  EXPECT_EQ(batch.vertices[2].uv, glm::vec2(16.f / 64.f, 0.f));  // top right
  // Colours multiply: tag alpha 1, text alpha 0.5 and context alpha 0.5 give 0.25.
  EXPECT_EQ(bottomLeft.color, (Color{0.f, 1.f, 0.f, 0.25f}));
  EXPECT_EQ(batch.vertices[6].color, (Color{1.f, 1.f, 1.f, 0.25f}));

  EXPECT_EQ(Draw(0.f).triangleCount(), 0u);
  text.text = "";
  EXPECT_EQ(Draw().triangleCount(), 0u);
}

TEST_F(TextTest, ShadowAndOutlineDrawBehindTheText) {
  text.text = "A";
  text.shadow.enabled = true;
  text.shadow.color = Color{0.f, 0.f, 0.f, 0.5f};
  text.outline.enabled = true;
  text.outline.color = Color{0.f, 0.f, 1.f, 1.f};
  const DrawList list = Draw();
  const auto& v = list.batches().at(0).vertices;
  // 17 blurred shadow copies, 9 outline copies, then the text itself.
  ASSERT_EQ(v.size(), 6u * (17 + 9 + 1));
  EXPECT_EQ(v.back().color, Color{});
  // Vertex 102 is the first one after the 17 shadow quads, so the outline lies above the shadow
  // and below the text.
  EXPECT_EQ(v[6 * 17].color, (Color{0.f, 0.f, 1.f, 1.f}));
  const float alpha = v[0].color.a;
  // Stacked copies of alpha a let (1 - a)^17 of the background through. For a total of 0.5, each
  // copy needs about 0.04.
  EXPECT_NEAR(1.f - std::pow(1.f - alpha, 17.f), 0.5f, 1e-4f);  // all copies together: the shadow's alpha
  // The unblurred shadow copy sits at its offset: right and down by em fractions.
  const Vertex& letter = v[v.size() - 6];
  EXPECT_NEAR(v[0].position.x - letter.position.x, 0.3f, 1e-4f);
  EXPECT_NEAR(v[0].position.y - letter.position.y, 0.6f, 1e-4f);
}

TEST_F(TextTest, RectangleFollowsPivotAndSize) {
  glm::vec2 min, max;
  // The pivot lies at the node's origin, so (0, 1) hangs the rectangle to the right of it and
  // below.
  node.rect.pivot = {0.f, 1.f};
  node.rect.sizeDelta = {200.f, 50.f};
  text.LocalBounds(min, max);
  EXPECT_EQ(min, glm::vec2(0.f, -50.f));
  EXPECT_EQ(max, glm::vec2(200.f, 0.f));

  // An explicit size replaces the node's but keeps its pivot; reset() below returns to the node's
  // size.
  text.size = glm::vec2(4.f, 2.f);
  text.LocalBounds(min, max);
  EXPECT_EQ(min, glm::vec2(0.f, -2.f));

  text.text = "AB\nA";
  text.size.reset();
  // The widest line, "AB", is 2 * 5 wide; the height is 8 + 12 + 2.
  EXPECT_FLOAT_EQ(text.preferredWidth(), 10.f);
  EXPECT_FLOAT_EQ(text.preferredHeight(), 22.f);
}

}  // namespace
}  // namespace SnapOpen::engine

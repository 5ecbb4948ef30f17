/*
 * Builds small scenes of shapes, images and canvases and checks which graphics are drawn, in what
 * order, and with what alpha, input state and screen position. Most tests turn the collected draw
 * items into a list of node names and compare it with the expected back-to-front order. Nodes are
 * often created out of drawing order, so that sorting and hierarchy order can be told apart. No
 * window is needed: the screen is just a size passed in, and the one draw list is built without
 * being shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SortingGroup.h"

namespace SnapOpen::engine {
namespace {

using Names = std::vector<std::string>;

class DrawOrderTest : public testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scenes().CreateScene("order");
  // A tenth of 1080 × 1920, so one canvas unit is 0.1 pixels.
  const glm::vec2 screen{108.f, 192.f};

  Node& Shape(Node* parent, const char* name, int sortingOrder = 0) {
    // Without a parent the shape becomes a root node of the scene.
    Node& node = parent ? parent->CreateChild(name) : scene.CreateNode(name);
    node.AddComponent<ShapeRenderer>().sortingOrder = sortingOrder;
    return node;
  }
  Node& Ui(Node& parent, const char* name) {
    Node& node = parent.CreateChild(name);
    node.AddComponent<Image>();
    return node;
  }
  Canvas& MakeCanvas(const char* name, int sortOrder) {
    auto& canvas = scene.CreateNode(name).AddComponent<Canvas>();
    canvas.sortOrder = sortOrder;
    return canvas;
  }
  Names DrawnNames() {
    Names names;
    // Collects afresh on each call, so a test can change the scene and compare again.
    for (auto& item : DrawOrder::Collect(engine.scenes(), screen)) names.push_back(item.graphic->node().name());
    return names;
  }
};

TEST_F(DrawOrderTest, ASortingGroupLayersAModelInsideACanvasAsTheWorldWould) {
  Canvas& canvas = MakeCanvas("Canvas", 0);
  Ui(canvas.node(), "backdrop");
  Node& model = canvas.node().CreateChild("model");
  // The group sorts the shapes below it by their sorting order, 2, 3, 10, 12, nested ones
  // included, yet as a whole keeps the model's place between backdrop and overlay.
  model.AddComponent<SortingGroup>();
  Shape(&model, "front", 10);
  Node& back = Shape(&model, "back", 2);
  Shape(&back, "back.detail", 3);
  Shape(&model, "hat", 12);
  Ui(canvas.node(), "overlay");
  EXPECT_EQ(DrawnNames(), (Names{"backdrop", "back", "back.detail", "front", "hat", "overlay"}));

  // Without the group the sorting orders no longer count inside the canvas, and the shapes fall
  // back to hierarchy order, parents before children.
  model.GetComponent<SortingGroup>()->SetEnabled(false);
  EXPECT_EQ(DrawnNames(), (Names{"backdrop", "front", "back", "back.detail", "hat", "overlay"}));
}

TEST_F(DrawOrderTest, WorldBySortingOrderThenCanvasesBySortOrder) {
  // World graphics are drawn only when there is a camera.
  scene.CreateNode("Camera").AddComponent<Camera>();
  Canvas& top = MakeCanvas("Top", 5);
  Ui(top.node(), "top.a");
  Canvas& bottom = MakeCanvas("Bottom", -1);
  Node& panel = Ui(bottom.node(), "bottom.panel");
  Ui(panel, "bottom.panel.child");
  Ui(bottom.node(), "bottom.b");
  Node& lock = Shape(nullptr, "lock");
  Shape(&lock, "lock.face", 2);
  // Has order 0, the same as its parent, so hierarchy order breaks the tie, and it comes before
  // the face although it was created later.
  Shape(&lock, "lock.body");
  Shape(nullptr, "backdrop", -10);
  auto& worldCanvas = MakeCanvas("WorldCanvas", 1);
  // In world space the canvas sorts among the shapes: its order 1 falls between the body's 0 and
  // the face's 2. The screen canvases come after the whole world, even the one at -1.
  worldCanvas.renderMode = Canvas::RenderMode::WorldSpace;
  Ui(worldCanvas.node(), "world.label");

  EXPECT_EQ(DrawnNames(), (Names{"backdrop", "lock", "lock.body", "world.label", "lock.face", "bottom.panel",
                                 "bottom.panel.child", "bottom.b", "top.a"}));
}

TEST_F(DrawOrderTest, LeavesOutWhatIsHidden) {
  Canvas& shown = MakeCanvas("Shown", 0);
  Ui(shown.node(), "visible");
  Ui(shown.node(), "inactive").SetActive(false);
  Ui(shown.node(), "disabled graphic").GetComponent<Image>()->SetEnabled(false);
  // This node carries an image as well as the canvas, so disabling the canvas must hide both that
  // image and the child below it.
  Canvas& nested = Ui(shown.node(), "nested disabled").AddComponent<Canvas>();
  Ui(nested.node(), "below nested");
  nested.SetEnabled(false);
  Canvas& hidden = MakeCanvas("Hidden", 1);
  Ui(hidden.node(), "under disabled canvas");
  hidden.SetEnabled(false);
  Shape(nullptr, "world without a camera");
  Canvas& worldCanvas = MakeCanvas("WorldCanvas", 0);
  worldCanvas.renderMode = Canvas::RenderMode::WorldSpace;
  Ui(worldCanvas.node(), "world canvas without a camera");

  EXPECT_EQ(DrawnNames(), (Names{"visible"}));
}

TEST_F(DrawOrderTest, CanvasGroupsMultiplyAlphaAndGateInput) {
  Canvas& canvas = MakeCanvas("Canvas", 0);
  Node& outer = canvas.node().CreateChild("Outer");
  outer.AddComponent<CanvasGroup>().alpha = 0.5f;
  Node& half = Ui(outer, "half");
  Node& inner = outer.CreateChild("Inner");
  auto& innerGroup = inner.AddComponent<CanvasGroup>();
  innerGroup.alpha = 0.5f;
  innerGroup.interactable = false;
  Node& quarter = Ui(inner, "quarter");
  quarter.GetComponent<Image>()->color = {1.f, 1.f, 1.f, 0.8f};

  auto items = DrawOrder::Collect(engine.scenes(), screen);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FLOAT_EQ(items[0].alpha, 0.5f);
  EXPECT_TRUE(items[0].raycastable);
  // The item carries only the groups' product, 0.5 × 0.5 = 0.25; the image's own 0.8 is not in it.
  EXPECT_FLOAT_EQ(items[1].alpha, 0.25f);
  EXPECT_FALSE(items[1].raycastable);

  // Leaves one image to draw, since the other's alpha of 0.5 would hide the 0.2 looked for if both
  // shared a batch.
  half.SetActive(false);
  DrawList list;
  Renderer::BuildDrawList(engine, 108, 192, list);
  float maxAlpha = 0.f;
  // The highest alpha is compared, so vertices with a lower one do not upset the check.
  for (auto& v : list.batches().back().vertices) maxAlpha = std::max(maxAlpha, v.color.a);
  EXPECT_FLOAT_EQ(maxAlpha, 0.2f);  // its own 0.8 times both groups
}

TEST_F(DrawOrderTest, LeavesOutWhatIsFlattenedOrUnderAShownOpaqueCanvas) {
  scene.CreateNode("Camera").AddComponent<Camera>();
  Shape(nullptr, "world");
  Canvas& menu = MakeCanvas("Menu", 0);
  Ui(menu.node(), "menu.button");
  // A zero height leaves nothing to draw. Only the second expectation tests this, because in the
  // first the cover hides the whole menu.
  Ui(menu.node(), "flat").localScale = {1.f, 0.f, 1.f};
  Canvas& cover = MakeCanvas("Cover", 10);
  // Hides the world and the menu at 0, which lie below its order of 10, but not the error canvas
  // at 20.
  cover.opaque = true;
  Ui(cover.node(), "cover.backdrop");
  Canvas& error = MakeCanvas("Error", 20);
  Ui(error.node(), "error.card");
  EXPECT_EQ(DrawnNames(), (Names{"cover.backdrop", "error.card"}));

  // While it fades, what lies below shows through again.
  cover.node().AddComponent<CanvasGroup>().alpha = .5f;
  EXPECT_EQ(DrawnNames(), (Names{"world", "menu.button", "cover.backdrop", "error.card"}));
}

TEST_F(DrawOrderTest, FramesMatchTheLayoutOfEachLevel) {
  Canvas& canvas = MakeCanvas("Canvas", 0);
  // If it were applied, this offset would shift the corner checked below by 50 pixels.
  canvas.node().localPosition = {500.f, 500.f, 0.f};  // a screen-space canvas ignores its own transform
  Node& bar = Ui(canvas.node(), "Bar");
  // Anchors at both sides with a zero width delta stretch the bar over the full width, and the top
  // pivot makes it hang 200 units down from the top edge.
  bar.rect.anchorMin = {0.f, 1.f};
  bar.rect.anchorMax = {1.f, 1.f};
  bar.rect.pivot = {0.5f, 1.f};
  bar.rect.sizeDelta = {0.f, 200.f};
  Node& icon = Ui(bar, "Icon");
  // Centred on the bar's left edge, the icon lies 100 units below the top and reaches down to 100
  // + 50 = 150, which is 15 pixels.
  icon.rect.anchorMin = icon.rect.anchorMax = {0.f, 0.5f};
  icon.rect.pivot = {0.f, 0.5f};
  icon.rect.sizeDelta = {100.f, 100.f};

  auto frame = DrawOrder::FrameOf(icon, engine.scenes(), screen);  // 0.1 pixels a canvas unit
  ASSERT_TRUE(frame);
  glm::vec4 corner = frame->toScreen * glm::vec4(frame->rect.min, 0.f, 1.f);
  EXPECT_NEAR(corner.x, 0.f, 1e-4f);
  EXPECT_NEAR(corner.y, 15.f, 1e-4f);  // the lower left corner, 150 units below the top
  // The frame's rectangle must be the same as the bounds the image reports for itself.
  glm::vec2 min, max;
  icon.GetComponent<Image>()->LocalBounds(min, max);
  EXPECT_EQ(Rect(min, max), frame->rect);
  // An inactive parent is enough to leave the icon without a frame.
  bar.SetActive(false);
  EXPECT_FALSE(DrawOrder::FrameOf(icon, engine.scenes(), screen));
}

}  // namespace
}  // namespace SnapOpen::engine

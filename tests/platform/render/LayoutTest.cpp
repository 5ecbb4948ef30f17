#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/RectLayout.h"

namespace SnapOpen::engine {
namespace {

glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) { return glm::vec2(m * glm::vec4(p, 0.f, 1.f)); }

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct PlaceCase {
  const char* name;
  RectTransform layout;
  glm::vec2 pivot;  // expected pivot point in the parent's space
  Rect rect;        // expected rectangle in the node's own space
};

TEST(RectLayout, PlacesByAnchorsPivotPositionAndSize) {
  const Rect parent{{-50.f, -100.f}, {50.f, 100.f}};  // 100 × 200 centred
  RectTransform centred;
  centred.sizeDelta = {20.f, 10.f};
  centred.anchoredPosition = {5.f, -5.f};
  RectTransform bottomLeft;
  bottomLeft.anchorMin = bottomLeft.anchorMax = {0.f, 0.f};
  bottomLeft.pivot = {0.f, 0.f};
  bottomLeft.anchoredPosition = {10.f, 20.f};
  bottomLeft.sizeDelta = {30.f, 40.f};
  RectTransform stretched;
  stretched.Fill();
  stretched.sizeDelta = {-20.f, -40.f};  // 10 and 20 of margin each side
  RectTransform topBar;
  topBar.anchorMin = {0.f, 1.f};
  topBar.anchorMax = {1.f, 1.f};
  topBar.pivot = {0.5f, 1.f};
  topBar.sizeDelta = {0.f, 30.f};
  const PlaceCase cases[] = {
      {"centred", centred, {5.f, -5.f}, {{-10.f, -5.f}, {10.f, 5.f}}},
      {"bottom left", bottomLeft, {-40.f, -80.f}, {{0.f, 0.f}, {30.f, 40.f}}},
      {"stretched with margins", stretched, {0.f, 0.f}, {{-40.f, -80.f}, {40.f, 80.f}}},
      {"top bar", topBar, {0.f, 100.f}, {{-50.f, -30.f}, {50.f, 0.f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto placed = RectLayout::Place(c.layout, parent);
    ExpectNear(placed.pivot, c.pivot);
    ExpectNear(placed.rect.min, c.rect.min);
    ExpectNear(placed.rect.max, c.rect.max);
  }
}

TEST(RectLayout, RotatesAndScalesAboutThePivot) {
  Engine engine;
  Scene& scene = engine.scenes().CreateScene("layout");
  Node& node = scene.CreateNode("Panel");
  node.rect.anchorMin = node.rect.anchorMax = {0.f, 0.f};
  node.rect.pivot = {0.f, 0.f};
  node.rect.anchoredPosition = {10.f, 10.f};
  node.rect.sizeDelta = {40.f, 20.f};
  node.localEulerAngles = {0.f, 0.f, 90.f};
  node.localScale = {2.f, 2.f, 1.f};
  NodeFrame parent{glm::mat4(1.f), {{0.f, 0.f}, {100.f, 100.f}}};
  NodeFrame frame = RectLayout::ChildFrame(node, parent);
  ExpectNear(Apply(frame.toScreen, {0.f, 0.f}), {10.f, 10.f});   // the pivot stays put
  ExpectNear(Apply(frame.toScreen, {40.f, 0.f}), {10.f, 90.f});  // the far corner turns up, twice as far
}

TEST(Canvas, FitsTheReferenceWholeAndCentred) {
  struct Case {
    glm::vec2 screen;
    float scale;
    Rect viewport;
  };
  const Case cases[] = {
      {{540.f, 960.f}, 0.5f, {{0.f, 0.f}, {540.f, 960.f}}},               // same shape: no bars
      {{1920.f, 1080.f}, 0.5625f, {{656.25f, 0.f}, {1263.75f, 1080.f}}},  // landscape: bars left and right
      {{540.f, 1200.f}, 0.5f, {{0.f, 120.f}, {540.f, 1080.f}}},           // taller: bars above and below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    EXPECT_FLOAT_EQ(Canvas::ScaleFor(c.screen), c.scale);
    Rect viewport = Canvas::Viewport(c.screen);
    ExpectNear(viewport.min, c.viewport.min);
    ExpectNear(viewport.max, c.viewport.max);
    // Canvas space is y up about the centre; the screen is y down from the top left.
    glm::mat4 toScreen = Canvas::CanvasToScreen(c.screen);
    ExpectNear(Apply(toScreen, {-540.f, 960.f}), c.viewport.min);
    ExpectNear(Apply(toScreen, {540.f, -960.f}), c.viewport.max);
    ExpectNear(Canvas::ReferenceToScreen({1080.f, 1920.f}, c.screen), c.viewport.max);
    ExpectNear(Canvas::ScreenToReference(c.viewport.center(), c.screen), {540.f, 960.f});
  }
}

TEST(Camera, ShowsTheOrthographicSizeAcrossTheViewportHeight) {
  glm::vec2 screen(1920.f, 1080.f);  // a 607.5-pixel-wide portrait viewport in the middle
  glm::mat4 cameraAt = glm::translate(glm::mat4(1.f), glm::vec3(1.f, 2.f, -10.f));
  glm::mat4 m = Camera::WorldToScreen(cameraAt, 2.f, screen);
  ExpectNear(Apply(m, {1.f, 2.f}), {960.f, 540.f});  // the camera's centre
  ExpectNear(Apply(m, {1.f, 4.f}), {960.f, 0.f});    // orthographic size above it: the top
  ExpectNear(Apply(m, {2.f, 2.f}), {960.f + 270.f, 540.f});
}

TEST(Camera, ASpinAboutYForeshortensAndMapsBack) {
  Engine engine;
  Scene& scene = engine.scenes().CreateScene("world");
  Node& cameraNode = scene.CreateNode("Camera");
  auto& camera = cameraNode.AddComponent<Camera>();
  camera.orthographicSize = 0.96f;
  Node& lock = scene.CreateNode("Lock");
  lock.localEulerAngles = {0.f, 60.f, 0.f};
  const glm::vec2 screen(108.f, 192.f);  // 100 pixels a unit, centre (54, 96)

  auto frame = DrawOrder::FrameOf(lock, engine.scenes(), screen);
  ASSERT_TRUE(frame);
  ExpectNear(Apply(frame->toScreen, {0.5f, 0.f}), {79.f, 96.f});  // half a unit turned 60° shows as a quarter
  ExpectNear(Apply(frame->toScreen, {0.f, 0.5f}), {54.f, 46.f});  // height is unchanged

  auto local = DrawOrder::ScreenToLocal(frame->toScreen, {60.f, 120.f});
  ASSERT_TRUE(local);
  ExpectNear(Apply(frame->toScreen, *local), {60.f, 120.f});

  lock.localEulerAngles = {0.f, 90.f, 0.f};  // edge-on: no point of the face is under the pointer
  frame = DrawOrder::FrameOf(lock, engine.scenes(), screen);
  ASSERT_TRUE(frame);
  EXPECT_FALSE(DrawOrder::ScreenToLocal(frame->toScreen, {54.f, 96.f}));

  glm::vec3 world = camera.ScreenToWorldPoint({79.f, 46.f}, screen);
  EXPECT_NEAR(world.x, 0.25f, 1e-4f);
  EXPECT_NEAR(world.y, 0.5f, 1e-4f);
  ExpectNear(camera.WorldToScreenPoint(world, screen), {79.f, 46.f});
}

}  // namespace
}  // namespace SnapOpen::engine

// Dragging a scroll view on a 1080 × 1920 screen (one pixel a canvas unit, y flipped):
// what follows the finger, what a drag does to the buttons under it, and how the
// content moves once it is let go.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/input/ScrollRect.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"

namespace SnapOpen::engine {
namespace {

constexpr float kFrame = 1.f / 60.f;

class ScrollRectTest : public testing::Test {
 protected:
  Engine engine;
  InputRouter& router = engine.AddService<InputRouter>();
  Scene& scene = engine.scenes().CreateScene("scroll");
  ScrollRect* scroll = nullptr;
  Node* content = nullptr;
  int clicks = 0;

  // A 600 × 800 view at the centre over 600 × 2000 of content, its top at the view's top,
  // with a button in the content's first 200 units.
  void SetUp() override {
    router.SetScreenSize({1080.f, 1920.f});
    Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    Node& view = canvas.CreateChild("View");
    view.rect.sizeDelta = {600.f, 800.f};
    view.AddComponent<Image>().raycastTarget = true;
    scroll = &view.AddComponent<ScrollRect>();
    scroll->horizontal = false;
    content = &view.CreateChild("Content");
    content->rect.anchorMin = content->rect.anchorMax = content->rect.pivot = {0.5f, 1.f};
    content->rect.sizeDelta = {600.f, 2000.f};
    scroll->content = content;
    Node& cell = content->CreateChild("Cell");
    cell.rect.anchorMin = cell.rect.anchorMax = {0.5f, 1.f};
    cell.rect.anchoredPosition = {0.f, -100.f};
    cell.rect.sizeDelta = {600.f, 200.f};
    cell.AddComponent<Image>().raycastTarget = true;
    cell.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
  }

  static glm::vec2 ToScreen(glm::vec2 canvas) { return {540.f + canvas.x, 960.f - canvas.y}; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  // Presses at `from`, moves to `to` in `frames` even steps, one a frame, and lifts there.
  void Drag(glm::vec2 from, glm::vec2 to, int frames) {
    router.InjectPointerDown(ToScreen(from));
    Step();
    for (int i = 1; i <= frames; ++i) {
      router.InjectPointerMove(ToScreen(from + (to - from) * (static_cast<float>(i) / frames)));
      Step();
    }
    router.InjectPointerUp(ToScreen(to));
    Step();
  }
  float Y() const { return content->rect.anchoredPosition.y; }
};

TEST_F(ScrollRectTest, APressThatStaysStillClicksOneThatMovesScrollsInstead) {
  const glm::vec2 cellCentre{0.f, 300.f};
  Drag(cellCentre, cellCentre + glm::vec2(0.f, 6.f), 3);  // within the threshold: a tap
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(Y(), 0.f);

  scroll->inertia = false;
  Drag(cellCentre, cellCentre + glm::vec2(40.f, 300.f), 10);
  EXPECT_EQ(clicks, 1) << "a drag that started on the button clicked it";
  EXPECT_NEAR(Y(), 300.f, 0.5f) << "the content follows the finger from where the press began";
  EXPECT_FLOAT_EQ(content->rect.anchoredPosition.x, 0.f) << "a vertical view moved sideways";
  Step(60);
  EXPECT_NEAR(Y(), 300.f, 0.5f) << "without inertia the content stays where it was let go";
}

TEST_F(ScrollRectTest, LetGoTheContentCoastsAndSlowsToAStop) {
  Drag({0.f, -300.f}, {0.f, 100.f}, 8);  // 50 units a frame
  const float released = Y();
  ASSERT_GT(scroll->velocity.y, 1000.f);
  Step(10);
  const float coasted = Y() - released;
  EXPECT_GT(coasted, 100.f);
  Step(10);
  EXPECT_LT(Y() - released - coasted, coasted) << "the coast does not slow down";
  Step(600);
  EXPECT_EQ(scroll->velocity, glm::vec2(0.f));
  const float rest = Y();
  Step(30);
  EXPECT_FLOAT_EQ(Y(), rest);
  EXPECT_LE(rest, 1200.f + 0.5f) << "the coast carried the content past its bottom edge";
}

TEST_F(ScrollRectTest, EdgesHoldByMovementType) {
  struct Case {
    ScrollRect::MovementType type;
    float whileHeldBelow;  // how far the content may follow a 300-unit pull past its top
    float afterOneSecond;
  } cases[] = {
      {ScrollRect::MovementType::Elastic, 299.f, 0.f},
      {ScrollRect::MovementType::Clamped, 0.01f, 0.f},
      {ScrollRect::MovementType::Unrestricted, 301.f, -300.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    content->rect.anchoredPosition = {0.f, 0.f};
    scroll->StopMovement();
    scroll->movementType = c.type;
    scroll->inertia = false;
    router.InjectPointerDown(ToScreen({0.f, 0.f}));
    Step();
    for (int i = 1; i <= 6; ++i) {
      router.InjectPointerMove(ToScreen({0.f, -50.f * i}));
      Step();
    }
    EXPECT_LT(Y(), 0.f + 0.01f);
    EXPECT_GT(Y(), -c.whileHeldBelow);
    if (c.type == ScrollRect::MovementType::Elastic) {
      EXPECT_LT(Y(), -50.f) << "elastic content did not follow at all";
    }
    router.InjectPointerUp(ToScreen({0.f, -300.f}));
    Step(60);
    EXPECT_NEAR(Y(), c.afterOneSecond, 1.f);
  }
}

TEST_F(ScrollRectTest, AnUnrestrictedStripTurnsFreelyBothWays) {
  scroll->vertical = false;
  scroll->horizontal = true;
  scroll->movementType = ScrollRect::MovementType::Unrestricted;
  std::vector<glm::vec2> seen;
  scroll->onValueChanged.AddListener([&](glm::vec2 p) { seen.push_back(p); });
  Drag({200.f, 0.f}, {-200.f, 0.f}, 8);
  EXPECT_LT(content->rect.anchoredPosition.x, -390.f);
  Step(300);
  EXPECT_LT(content->rect.anchoredPosition.x, -500.f) << "the strip did not coast on";
  EXPECT_FLOAT_EQ(Y(), 0.f);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), content->rect.anchoredPosition);
}

TEST_F(ScrollRectTest, CullingSwitchesOffOnlyTheRowsOutsideTheView) {
  std::vector<Node*> rows;
  for (int i = 1; i < 10; ++i) {
    Node& row = content->CreateChild("Row " + std::to_string(i));
    row.rect.anchorMin = row.rect.anchorMax = {0.5f, 1.f};
    row.rect.anchoredPosition = {0.f, -100.f - 200.f * static_cast<float>(i)};
    row.rect.sizeDelta = {600.f, 200.f};
    row.AddComponent<Image>();
    rows.push_back(&row);
  }
  scroll->cullOutside = true;
  Step();
  // The view shows the content's first 800 units: the cell and rows 1 to 3.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(rows[i - 1]->activeSelf(), i <= 3) << i;
  content->rect.anchoredPosition.y = 990.f;  // 990 to 1790: a sliver of row 4, then rows 5 to 8
  Step();
  EXPECT_FALSE(content->GetChild(0).activeSelf());
  for (int i = 1; i < 10; ++i) EXPECT_EQ(rows[i - 1]->activeSelf(), i >= 4 && i <= 8) << i;
}

}  // namespace
}  // namespace SnapOpen::engine

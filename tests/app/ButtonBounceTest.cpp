/*
 * Puts one toggle with the bounce component on a canvas and drives it with simulated presses,
 * checking the scale it settles at, the click sound it asks for, and that a toggle which is not
 * interactable gets neither.
 */
#include "app/ButtonBounce.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/input/Toggle.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {
namespace {

class ButtonBounceTest : public testing::WidgetFixture {
 protected:
  engine::Toggle* toggle = nullptr;
  ButtonBounce* bounce = nullptr;

  void SetUp() override {
    Load([this](engine::Scene& scene) {
      engine::Node& root = scene.CreateNode("Canvas");
      root.AddComponent<engine::Canvas>();
      engine::Node& node = ui::Node(root, "Music Toggle", ui::kCentre, {0.f, 0.f}, {200.f, 100.f});
      // Starts at 2 so that an absolute target (.9 and 1) can be told from one relative to the
      // start (1.8 and 2), and so that staying still reads as exactly 2.
      node.localScale = glm::vec3(2.f);
      ui::Panel(node, engine::Color{}).raycastTarget = true;
      toggle = &node.AddComponent<engine::Toggle>();
      bounce = &node.AddComponent<ButtonBounce>();
    });
  }
  float Scale() const { return bounce->node().localScale.x; }
};

TEST_F(ButtonBounceTest, PressedItShrinksToNineTenthsAndBackToOneWithAClick) {
  EXPECT_EQ(bounce->button, toggle);
  Down({0.f, 0.f});
  Step();
  EXPECT_EQ(ClickPitches().size(), 1u);
  // Long enough for the shrink to end, since the next check is for its end value.
  Run(.21f);
  EXPECT_FLOAT_EQ(Scale(), .9f);  // absolute, whatever it started at
  Up({0.f, 0.f});
  Step();
  Run(.21f);
  EXPECT_FLOAT_EQ(Scale(), 1.f);
  EXPECT_TRUE(toggle->isOn());
}

TEST_F(ButtonBounceTest, NotInteractableItStaysStill) {
  toggle->interactable = false;
  Tap({0.f, 0.f});
  Run(.3f);
  EXPECT_FLOAT_EQ(Scale(), 2.f);
  EXPECT_TRUE(ClickPitches().empty());
}

}  // namespace
}  // namespace SnapOpen

/*
 * Checks how a bubble button looks, sounds and counts clicks when it is pressed, disabled or
 * hidden. Each test starts from the scene built in SetUp, sends presses at the button's position
 * and steps the frames or runs time on before it reads the result. The tests measure position,
 * scale, shadow and bubble against their resting values, because the animations must end there
 * whatever interrupted them. The click sounds are judged by the list of their pitches.
 */
#include "app/BubbleButton.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "app/ButtonParticle.h"
#include "app/GradientEffect.h"
#include "app/ShadowEffect.h"
#include "platform/render/Canvas.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "scenes/PopupBuilder.h"

namespace SnapOpen {
namespace {

// Where the button is built and also where the presses are aimed, so the two cannot drift apart.
constexpr glm::vec2 kAt{200.f, -300.f};

class BubbleButtonTest : public testing::WidgetFixture {
 protected:
  BubbleButton* button = nullptr;
  // A second button that the tests leave unpressed, to show that the first one's squeeze does not
  // reach it.
  BubbleButton* other = nullptr;
  engine::ParticleSystem* particles = nullptr;
  int clicks = 0;

  void SetUp() override {
    Load([this](engine::Scene& scene) {
      engine::Node& canvas = scene.CreateNode("Canvas");
      canvas.AddComponent<engine::Canvas>();
      button = &BuildBubbleButton(canvas, "Play", "PLAY", {.5f, .5f}, kAt, {400.f, 140.f}, BubbleStyle::Green());
      other = &BuildBubbleButton(canvas, "Shop", "SHOP", {.5f, .5f}, {0.f, 400.f}, {400.f, 140.f}, BubbleStyle::Blue());
      // Both faces start on one material: each button must squeeze a copy of its own.
      auto shared = std::make_shared<engine::Material>();
      button->node().GetComponent<engine::Graphic>()->material = shared;
      other->node().GetComponent<engine::Graphic>()->material = shared;
      particles = BuildButtonParticle(scene).particle;
    });
    button->onClick.AddListener([this] { ++clicks; });
  }

  float Y() const { return button->node().rect.anchoredPosition.y; }
  float Scale() const { return button->node().localScale.x; }
  float Shadow() const { return button->imageShadow->effectDistance.y; }
  // Reads 1, the resting size, while the material has no such value yet.
  float Bubble() const { return button->bubbleMaterial->GetFloat("_BubbleSize", 1.f); }
};

TEST_F(BubbleButtonTest, APressClicksDownAndUpAndFiresOnce) {
  Down(kAt);
  Step();
  ASSERT_EQ(ClickPitches().size(), 1u);
  EXPECT_FLOAT_EQ(ClickPitches()[0], 1.f);
  // The press alone must not count; the click belongs to the release.
  EXPECT_EQ(clicks, 0);
  Up(kAt);
  Step();
  auto pitches = ClickPitches();
  ASSERT_EQ(pitches.size(), 2u);
  // The release may vary in pitch, so a range is checked where the press needs exactly 1.
  EXPECT_GE(pitches[1], .9f);
  EXPECT_LE(pitches[1], 1.1f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(BubbleButtonTest, SquashesSinksAndSqueezesTheBubbleThenSpringsBack) {
  // The resting values are read before the press, so the checks are relative to where the button
  // really stood.
  const float y0 = Y(), s0 = Scale();
  EXPECT_FLOAT_EQ(Shadow(), BubbleButton::kShadowRest);
  Down(kAt);
  Step();
  Run(.1f);
  // At .1 s the sink of 10 units must be complete while the scale is still above .9 of its start.
  // This tells the two durations apart.
  EXPECT_NEAR(Y(), y0 - 10.f, 1e-3f);  // the sink is quick...
  EXPECT_NEAR(Shadow(), 0.f, 1e-3f);
  EXPECT_GT(Scale(), .9f * s0 + 1e-3f);  // ...the squash still under way
  // Long enough for the slower squash to finish, so the pressed pose can be checked exactly.
  Run(.5f);
  EXPECT_NEAR(Scale(), .9f * s0, 1e-4f);
  EXPECT_NEAR(Bubble(), .9f, 1e-4f);

  Up(kAt);
  Step();
  Run(.6f);
  EXPECT_NEAR(Y(), y0, 1e-3f);
  EXPECT_NEAR(Scale(), s0, 1e-4f);
  EXPECT_NEAR(Bubble(), 1.f, 1e-4f);
  EXPECT_NEAR(Shadow(), -10.f, 1e-3f);
  // The other button's face kept its own bubble.
  EXPECT_NE(other->bubbleMaterial, button->bubbleMaterial);
  // Comparing the materials alone would miss a value written to the shared one before the copy was
  // made, so the untouched button must have no bubble size at all.
  EXPECT_FALSE(other->bubbleMaterial->HasFloat("_BubbleSize"));
}

TEST_F(BubbleButtonTest, QuickPressesNeverLeaveItOutOfPlace) {
  const float y0 = Y(), s0 = Scale();
  // Press and release reach the button before a frame has passed, so the way back starts while the
  // way down has hardly begun. A rest position taken in mid-movement would add up over the rounds
  // and show in the final checks.
  for (int i = 0; i < 4; ++i) {  // down and up in one frame
    Down(kAt);
    Up(kAt);
    Step();
  }
  for (int i = 0; i < 3; ++i) Tap(kAt);  // a frame apart
  Run(.7f);
  EXPECT_NEAR(Y(), y0, 1e-3f);
  EXPECT_NEAR(Scale(), s0, 1e-4f);
  // Four presses within one frame and three taps make seven; none may be lost or counted twice.
  EXPECT_EQ(clicks, 7);
}

TEST_F(BubbleButtonTest, NotInteractableItLooksOffAndDoesNothing) {
  button->interactable = false;
  // The new look is expected one frame after the flag changes.
  Step();
  auto* face = button->targetGraphic;
  EXPECT_EQ(face->color, BubbleButton::kDisabledFace);
  EXPECT_FLOAT_EQ(Shadow(), 0.f);
  EXPECT_FALSE(button->imageGradient->enabled());
  ASSERT_FALSE(button->childTexts.empty());
  EXPECT_EQ(button->childTexts[0]->color, BubbleButton::kDisabledText);

  // The burst is turned on so that a particle count of zero means it was held back, not merely
  // unset.
  button->playParticle = true;
  const float y0 = Y();
  Tap(kAt);
  // Calling Click directly must be refused too, not just a touch.
  button->Click();
  Run(.7f);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(ClickPitches().empty());
  EXPECT_EQ(particles->particleCount(), 0u);
  EXPECT_FLOAT_EQ(Y(), y0);
  EXPECT_FLOAT_EQ(Scale(), 1.f);

  // Turning it on again must bring back everything the disabled look changed: face, shadow,
  // gradient and text.
  button->interactable = true;
  Step();
  EXPECT_EQ(face->color, engine::Color{});
  EXPECT_FLOAT_EQ(Shadow(), BubbleButton::kShadowRest);
  EXPECT_TRUE(button->imageGradient->enabled());
  EXPECT_EQ(button->childTexts[0]->color, engine::Color{});
}

TEST_F(BubbleButtonTest, TurnedOffWhileHeldItStillStandsBackUp) {
  const float y0 = Y();
  Down(kAt);
  Step();
  // Turned off between press and release, so the release meets a disabled button that is still
  // pressed down. It must rise without a click.
  button->interactable = false;
  Up(kAt);
  Step();
  EXPECT_EQ(ClickPitches().size(), 1u);  // the release of a button turned off is silent
  Run(.7f);
  EXPECT_NEAR(Y(), y0, 1e-3f);
  EXPECT_NEAR(Scale(), 1.f, 1e-4f);
  EXPECT_EQ(clicks, 0);
}

TEST_F(BubbleButtonTest, HiddenWhileHeldItStandsBackUp) {
  const float y0 = Y();
  Down(kAt);
  Step();
  Run(.2f);
  // The button is inactive when the release comes, so standing up again cannot depend on receiving
  // it.
  button->node().SetActive(false);
  Up(kAt);
  Step();
  // The pose is checked after it is shown again and has had time to settle; the bubble must
  // recover along with position and scale.
  button->node().SetActive(true);
  Run(.7f);
  EXPECT_NEAR(Y(), y0, 1e-3f);
  EXPECT_NEAR(Scale(), 1.f, 1e-4f);
  EXPECT_NEAR(Bubble(), 1.f, 1e-4f);
}

TEST_F(BubbleButtonTest, AClickThrowsTheBurstWhereTheButtonIs) {
  // The burst is asked for here, before the tap.
  button->playParticle = true;
  Tap(kAt);
  EXPECT_GT(particles->particleCount(), 0u);
  glm::vec2 at = ButtonParticle::instance->thisTransform->rect.anchoredPosition;
  EXPECT_NEAR(at.x, kAt.x, 1e-3f);
  // The burst starts from the lowered position: with the 10-unit sink expected above, that is y =
  // -310, not -300.
  EXPECT_NEAR(at.y, kAt.y - BubbleButton::kSinkDistance, 1e-3f);  // still sunk as it lifts
  EXPECT_EQ(particles->startColors, button->particleColor);
}

}  // namespace
}  // namespace SnapOpen

/*
 * Checks the tweens that drive node transforms, graphics, materials and plain values, by stepping
 * a manual clock and reading the driven value back. The table tests give a value expected half-way
 * and one expected at the end: the half-way value allows for rounding, the end must match exactly.
 * Linear easing keeps the half-way values easy to work out by hand, since the default ease would
 * bend them. The last test picks tweens by the object they drive and kills or completes them
 * together.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "TweenFixture.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"
#include "platform/tween/PunchTween.h"

namespace SnapOpen::engine {
namespace {

// The smallest concrete Graphic: it draws nothing and has an empty box, which is enough because
// the tweens here touch only its colour.
struct Swatch : Graphic {
  void Draw(DrawContext&) override {}
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override { min = max = glm::vec2(0.f); }
};

// Compares axis by axis, so a failure names the axis that is off. The tolerance absorbs rounding
// from interpolation and from matrix and angle conversions.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "axis " << i;
}

using NodeTweens = TweenFixture;

// Runs one tween per property through the same two half-second steps. The single-axis cases also
// prove that the other axes keep their start values: "local x" goes from (1, 2, 3) through (3, 2,
// 3) to (5, 2, 3).
TEST_F(NodeTweens, EachPropertyAndAxis) {
  struct Case {
    const char* name;
    std::function<Tween(Node&)> make;
    std::function<glm::vec3(const Node&)> read;
    // Values of the property picked by `read`, after 0.5 s and after 1 s.
    glm::vec3 half, end;
  };
  auto local = [](const Node& n) { return n.localPosition; };
  // Two-component properties are padded with z = 0 so that all cases can share one vec3
  // comparison.
  auto anchored = [](const Node& n) { return glm::vec3(n.rect.anchoredPosition, 0.f); };
  auto size = [](const Node& n) { return glm::vec3(n.rect.sizeDelta, 0.f); };
  auto scale = [](const Node& n) { return n.localScale; };
  // Every node starts at position (1, 2, 3), anchored position (10, 20), size (100, 100), scale 1.
  const Case cases[] = {
      {"local move", [](Node& n) { return Tweens::LocalMove(n, {3.f, 2.f, 1.f}, 1.f); }, local, {2.f, 2.f, 2.f}, {3.f, 2.f, 1.f}},
      {"local x", [](Node& n) { return Tweens::LocalMoveX(n, 5.f, 1.f); }, local, {3.f, 2.f, 3.f}, {5.f, 2.f, 3.f}},
      {"local y", [](Node& n) { return Tweens::LocalMoveY(n, 0.f, 1.f); }, local, {1.f, 1.f, 3.f}, {1.f, 0.f, 3.f}},
      {"local z", [](Node& n) { return Tweens::LocalMoveZ(n, 5.f, 1.f); }, local, {1.f, 2.f, 4.f}, {1.f, 2.f, 5.f}},
      {"world x", [](Node& n) { return Tweens::MoveX(n, 5.f, 1.f); }, local, {3.f, 2.f, 3.f}, {5.f, 2.f, 3.f}},
      {"relative world y", [](Node& n) { return Tweens::MoveY(n, 2.f, 1.f).SetRelative(); }, local, {1.f, 3.f, 3.f}, {1.f, 4.f, 3.f}},
      {"anchored", [](Node& n) { return Tweens::AnchorPos(n, {0.f, 0.f}, 1.f); }, anchored, {5.f, 10.f, 0.f}, {0.f, 0.f, 0.f}},
      {"anchored x", [](Node& n) { return Tweens::AnchorPosX(n, 30.f, 1.f); }, anchored, {20.f, 20.f, 0.f}, {30.f, 20.f, 0.f}},
      {"anchored y", [](Node& n) { return Tweens::AnchorPosY(n, 0.f, 1.f); }, anchored, {10.f, 10.f, 0.f}, {10.f, 0.f, 0.f}},
      {"size", [](Node& n) { return Tweens::Size(n, {200.f, 0.f}, 1.f); }, size, {150.f, 50.f, 0.f}, {200.f, 0.f, 0.f}},
      {"uniform scale", [](Node& n) { return Tweens::Scale(n, 0.f, 1.f); }, scale, glm::vec3(0.5f), glm::vec3(0.f)},
      {"scale", [](Node& n) { return Tweens::Scale(n, glm::vec3(3.f, 1.f, 2.f), 1.f); }, scale, {2.f, 1.f, 1.5f}, {3.f, 1.f, 2.f}},
      {"scale y", [](Node& n) { return Tweens::ScaleY(n, 2.f, 1.f); }, scale, {1.f, 1.5f, 1.f}, {1.f, 2.f, 1.f}},
  };
  // Each case gets a fresh node without a parent, so no case inherits another's values and world
  // positions can be read as local ones. That is why "relative world y" may expect 2 + 2 = 4 in
  // localPosition.
  for (const auto& c : cases) {
    Node& n = scene.CreateNode(c.name);
    n.localPosition = {1.f, 2.f, 3.f};
    n.rect.anchoredPosition = {10.f, 20.f};
    Tween t = c.make(n).SetEase(Ease::Linear);
    engine.Step(0.5f);
    ExpectNear(c.read(n), c.half);
    engine.Step(0.5f);
    // Exact on purpose: the last step must land on the target itself, with no rounding left over
    // from the interpolation.
    EXPECT_EQ(c.read(n), c.end) << c.name;
  }
}

// A world target has to be converted into the parent's space. Taking off the parent's position
// leaves (10, 4, 0), undoing the 90 degree turn gives (4, -10, 0), and undoing the scale of 2
// gives a local position of (2, -5, 0). Only the end is checked, so the default ease does not
// matter.
TEST_F(NodeTweens, MoveReachesAWorldPositionUnderAMovedParent) {
  node.localPosition = {10.f, 0.f, 0.f};
  node.localScale = glm::vec3(2.f);
  node.localEulerAngles = {0.f, 0.f, 90.f};
  Node& child = node.CreateChild("child");
  child.localPosition = {1.f, 0.f, 0.f};
  Tweens::Move(child, {20.f, 4.f, 0.f}, 1.f);
  engine.Step(1.f);
  ExpectNear(child.WorldPosition(), {20.f, 4.f, 0.f});
}

// Shows how each mode turns the given angles into a path. Fast ends exactly on the given angles
// and moves the start by whole turns: 350 to 10 runs as -10 to 10, so half-way is 0. The other two
// modes add the given angles to the start: 90 with -360 ends at -270, passing -90. Angles are not
// wrapped into one turn, as the expected 750 shows.
TEST_F(NodeTweens, RotateModes) {
  struct Case {
    const char* name;
    glm::vec3 start, given;
    RotateMode mode;
    // Passed to SetRelative. With Fast, the given angles are then an offset: 170 + 20 = 190 rather
    // than an end at 20.
    bool relative;
    glm::vec3 half, end;
  };
  const Case cases[] = {
      // The short way through 0 and exactly onto the given angles.
      {"fast", {0.f, 0.f, 350.f}, {0.f, 0.f, 10.f}, RotateMode::Fast, false, {0.f, 0.f, 0.f}, {0.f, 0.f, 10.f}},
      {"fast per axis", {90.f, -170.f, 0.f}, {0.f, 170.f, 180.f}, RotateMode::Fast, false, {45.f, 180.f, 90.f},
       {0.f, 170.f, 180.f}},
      // A whole turn is the same angle: the short way does not move.
      {"fast full turn", {0.f, 0.f, 0.f}, {360.f, 360.f, 360.f}, RotateMode::Fast, false, glm::vec3(360.f),
       glm::vec3(360.f)},
      {"fast relative", {0.f, 0.f, 170.f}, {0.f, 0.f, 20.f}, RotateMode::Fast, true, {0.f, 0.f, 180.f},
       {0.f, 0.f, 190.f}},
      {"beyond 360 from a turned start", {0.f, 0.f, 90.f}, {0.f, 0.f, -360.f}, RotateMode::FastBeyond360, false,
       {0.f, 0.f, -90.f}, {0.f, 0.f, -270.f}},
      {"beyond 360 more than a turn", {0.f, 30.f, 0.f}, {0.f, 720.f, 0.f}, RotateMode::FastBeyond360, false,
       {0.f, 390.f, 0.f}, {0.f, 750.f, 0.f}},
      {"local axis add", {10.f, 30.f, 0.f}, {0.f, 360.f, 0.f}, RotateMode::LocalAxisAdd, false, {10.f, 210.f, 0.f},
       {10.f, 390.f, 0.f}},
  };
  for (const auto& c : cases) {
    Node& n = scene.CreateNode(c.name);
    n.localEulerAngles = c.start;
    Tweens::LocalRotate(n, c.given, 1.f, c.mode).SetEase(Ease::Linear).SetRelative(c.relative);
    engine.Step(0.5f);
    ExpectNear(n.localEulerAngles, c.half);
    engine.Step(0.5f);
    EXPECT_EQ(n.localEulerAngles, c.end) << c.name;
  }
}

// The parent already contributes 90 degrees, so a world angle of 180 means a local angle of 90.
// The child starts at local 0 and is therefore at 45 half-way.
TEST_F(NodeTweens, WorldRotateUnderATurnedParent) {
  node.localEulerAngles = {0.f, 0.f, 90.f};
  Node& child = node.CreateChild("child");
  Tweens::Rotate(child, {0.f, 0.f, 180.f}, 1.f).SetEase(Ease::Linear);
  engine.Step(0.5f);
  ExpectNear(child.localEulerAngles, {0.f, 0.f, 45.f});
  engine.Step(0.5f);
  ExpectNear(child.localEulerAngles, {0.f, 0.f, 90.f});
  // The child's world x axis now points along −x.
  ExpectNear(glm::vec3(child.WorldMatrix() * glm::vec4(1.f, 0.f, 0.f, 0.f)), {-1.f, 0.f, 0.f});

  // With no turned ancestor, world angles are used as they are, beyond 360 too.
  Node& root = scene.CreateNode("root");
  Tweens::Rotate(root, {0.f, 360.f, 0.f}, 1.f, RotateMode::FastBeyond360);
  engine.Step(1.f);
  EXPECT_EQ(root.localEulerAngles, glm::vec3(0.f, 360.f, 0.f));
}

// Three punches of different lengths run on one node at once, each on its own property. Whatever
// the ease or elasticity, each has to give back its start value bit for bit, or repeated punches
// would make the node drift.
TEST_F(NodeTweens, PunchesSettleExactlyOnTheStart) {
  node.localScale = {1.f, 2.f, 3.f};
  node.localEulerAngles = {0.f, 0.f, 33.f};
  node.localPosition = {0.1f, 0.2f, 0.3f};
  const glm::vec3 scale = node.localScale, angles = node.localEulerAngles, position = node.localPosition;
  Tweens::PunchScale(node, {0.3f, 0.1f, 0.f}, 0.2f, 10, 1.f);
  Tweens::PunchRotation(node, {0.f, 0.f, 7.f}, 0.3f, 12, 0.5f).SetEase(Ease::InCubic);
  Tweens::PunchPosition(node, {1.f, 0.f, 0.f}, 0.5f, 10, 0.f);
  // Both extremes start at 0, so `lowest` stays 0 unless x falls below its start.
  float widest = 0.f, lowest = 0.f;
  // 40 frames of 1/60 s make about 0.67 s, past the longest punch of 0.5 s.
  for (int frame = 0; frame < 40; ++frame) {
    engine.Step(1.f / 60.f);
    widest = std::max(widest, node.localEulerAngles.z - angles.z);
    lowest = std::min(lowest, node.localPosition.x - position.x);
  }
  EXPECT_GT(widest, 3.f);
  EXPECT_GE(lowest, 0.f);  // elasticity 0: never back past the start
  EXPECT_EQ(node.localScale, scale);
  EXPECT_EQ(node.localEulerAngles, angles);
  EXPECT_EQ(node.localPosition, position);
}

// With 4 swings each lasts a quarter of the time, so the peaks checked lie at 0.125, 0.375 and
// 0.625, with heights 1, ¾ and ½. Elasticity scales only the backward swing: ¾ × 0.5 = 0.375 below
// zero, while the third peak keeps its full 0.5.
TEST(PunchCurve, ShapeOfTheSwings) {
  EXPECT_EQ(PunchTween::Curve(0.f, 4, 1.f), 0.f);
  EXPECT_EQ(PunchTween::Curve(1.f, 4, 1.f), 0.f);
  EXPECT_NEAR(PunchTween::Curve(0.125f, 4, 1.f), 1.f, 1e-6f);     // out by the whole punch
  EXPECT_NEAR(PunchTween::Curve(0.375f, 4, 0.5f), -0.375f, 1e-6f);  // back by ¾ × elasticity
  EXPECT_NEAR(PunchTween::Curve(0.625f, 4, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(PunchTween::Curve(0.5f, 1, 1.f), 1.f, 1e-6f);        // a single swing
  EXPECT_NEAR(PunchTween::Curve(0.25f, 4, 1.f), 0.f, 1e-6f);       // between swings
}

// Fade must change alpha alone, while Color drives all four channels. They run on separate
// swatches because both write alpha and would otherwise overwrite each other.
TEST_F(NodeTweens, GraphicsAndMaterials) {
  Swatch& swatch = node.AddComponent<Swatch>();
  swatch.color = {0.2f, 0.4f, 0.6f, 1.f};
  CanvasGroup& group = node.AddComponent<CanvasGroup>();
  Node& other = scene.CreateNode("other");
  Swatch& tinted = other.AddComponent<Swatch>();
  auto material = std::make_shared<Material>();
  material->SetFloat("_Alpha", 1.f);
  Tweens::Fade(swatch, 0.f, 1.f).SetEase(Ease::Linear);
  Tweens::Fade(group, 0.5f, 1.f).SetEase(Ease::Linear);
  Tweens::Color(tinted, {0.f, 0.f, 0.f, 0.f}, 1.f).SetEase(Ease::Linear);
  Tweens::MaterialFloat(material, "_Alpha", 0.f, 1.f).SetEase(Ease::Linear);
  Tweens::MaterialColor(material, "_Tint", Color{0.f, 1.f, 0.f, 1.f}, 1.f).SetEase(Ease::Linear);  // from white
  engine.Step(0.5f);
  EXPECT_EQ(swatch.color.r, 0.2f);
  EXPECT_FLOAT_EQ(swatch.color.a, 0.5f);
  EXPECT_FLOAT_EQ(group.alpha, 0.75f);
  EXPECT_FLOAT_EQ(tinted.color.g, 0.5f);
  EXPECT_FLOAT_EQ(material->GetFloat("_Alpha"), 0.5f);
  EXPECT_FLOAT_EQ(material->GetColor("_Tint").r, 0.5f);
  engine.Step(0.5f);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(swatch.color, (Color{0.2f, 0.4f, 0.6f, 0.f}));
  EXPECT_EQ(group.alpha, 0.5f);
  EXPECT_EQ(tinted.color, (Color{0.f, 0.f, 0.f, 0.f}));
  EXPECT_EQ(material->GetFloat("_Alpha"), 0.f);
  EXPECT_EQ(material->GetColor("_Tint"), (Color{0.f, 1.f, 0.f, 1.f}));

  // A null material yields an empty handle instead of a tween that would fail later.
  EXPECT_FALSE(Tweens::MaterialFloat(nullptr, "_Alpha", 1.f, 1.f).IsActive());
}

// Covers tweens that hand their value to a setter instead of writing to an object. InQuad at half
// time gives 0.5² = 0.25.
TEST_F(NodeTweens, ValueTweens) {
  glm::vec3 v(0.f);
  Color c;
  double d = 0.0;
  Tweens::Vector3({0.f, 0.f, 0.f}, {2.f, 4.f, 6.f}, 1.f, [&](glm::vec3 x) { v = x; }).SetEase(Ease::Linear);
  Tweens::ColorValue(Color{0.f, 0.f, 0.f, 0.f}, Color{1.f, 1.f, 1.f, 1.f}, 1.f, [&](Color x) { c = x; })
      .SetEase(Ease::InQuad);
  // Relative, so the end is 2 + 8 = 10 and half-way is 6. Had the getter been read when the tween
  // was created, the result would be 4.
  Tweens::To<double>([&] { return d; }, [&](double x) { d = x; }, 8.0, 1.f).SetEase(Ease::Linear).SetRelative();
  d = 2.0;  // read when the tween starts
  engine.Step(0.5f);
  ExpectNear(v, {1.f, 2.f, 3.f});
  EXPECT_FLOAT_EQ(c.a, 0.25f);
  EXPECT_DOUBLE_EQ(d, 6.0);
}

// Selects tweens by target. A component is a target of its own, apart from the node that carries
// it.
TEST_F(NodeTweens, KillAndCompleteByTarget) {
  Node& b = scene.CreateNode("b");
  Swatch& swatch = b.AddComponent<Swatch>();
  auto material = std::make_shared<Material>();
  int completed = 0;
  Tweens::LocalMoveX(node, 10.f, 1.f).OnComplete([&] { ++completed; });
  Tweens::ScaleX(node, 3.f, 1.f).OnComplete([&] { ++completed; });
  Sequence s = Tweens::Sequence();
  // The sequence needs its own target here, as Complete(node) has to finish the sequence for y to
  // reach 5.
  s.Append(Tweens::LocalMoveY(node, 5.f, 1.f)).SetTarget(node);
  Tween onB = Tweens::LocalMoveX(b, 10.f, 1.f);
  Tween onSwatch = Tweens::Fade(swatch, 0.f, 1.f);
  Tween onMaterial = Tweens::MaterialFloat(material, "_Alpha", 1.f, 1.f);
  engine.Step(0.25f);

  Tweens::Complete(node);
  EXPECT_EQ(node.localPosition, glm::vec3(10.f, 5.f, 0.f));
  EXPECT_EQ(node.localScale.x, 3.f);
  // Only the two standalone tweens count; nothing in the sequence has a callback.
  EXPECT_EQ(completed, 2);
  EXPECT_FALSE(s.IsActive());
  EXPECT_TRUE(onB.IsActive());

  Tweens::Kill(b);
  Tweens::Kill(swatch, true);
  Tweens::Kill(material);
  EXPECT_FALSE(onB.IsActive());
  EXPECT_LT(b.localPosition.x, 10.f);
  // Alpha reaches 0 only because the fade outlived Kill(b) and was then completed. Had Kill(b)
  // taken it along, alpha would have stopped part-way.
  EXPECT_EQ(swatch.color.a, 0.f);
  EXPECT_FALSE(onMaterial.IsActive());
  EXPECT_EQ(manager.activeCount(), 0u);
}

}  // namespace
}  // namespace SnapOpen::engine

// Curved text on the real text layout: where the warp puts each character.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetFixture.h"
#include "app/WarpTextParent.h"
#include "platform/render/Canvas.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen::testing {
namespace {

class TextEffectsTest : public WidgetFixture {
 protected:
  TextEffectsTest() { engine.AddService<engine::FontLibrary>(); }

  engine::Node* canvas = nullptr;

  void Canvas() {
    Load([this](engine::Scene& scene) {
      canvas = &scene.CreateNode("Canvas");
      canvas->AddComponent<engine::Canvas>();
    });
  }
  engine::Text& Line(engine::Node& parent, const std::string& s) {
    engine::Node& node = ui::Node(parent, "Line", ui::kCentre, {0.f, 0.f}, {4000.f, 200.f});
    return ui::Label(node, s, 60.f, engine::Color{});
  }
  // A warp group over one text, bent at once with `curve` and `scale`.
  WarpTextParent& Warp(const std::string& s, engine::AnimationCurve curve, float scale) {
    engine::Node& group = canvas->CreateChild("Warp");
    Line(group, s);
    auto& warp = group.AddComponent<WarpTextParent>();
    warp.VertexCurve = std::move(curve);
    warp.CurveScale = scale;
    warp.WarpText();
    return warp;
  }
  static float Lift(const engine::CharQuad& q) { return (q.corners[0].y + q.corners[3].y) / 2.f - q.baseline; }
};

TEST_F(TextEffectsTest, CharactersStandOnTheCurveAndTurnWithItsSlope) {
  Canvas();
  // One character spans the whole text: it sits at the curve's middle.
  auto& one = Warp("M", engine::AnimationCurve({{0.f, 0.f}, {.5f, 3.f}, {1.f, 0.f}}), 10.f);
  ASSERT_EQ(one.m_TextComponents.size(), 1u);
  EXPECT_NEAR(Lift(one.m_TextComponents[0]->quads().at(0)), 30.f, 1.f);

  // The constructed wave: a quarter and three quarters in stand 2 × scale above the ends and middle.
  auto& wave = Warp(std::string(41, 'M'), WarpTextParent{}.VertexCurve, 20.f);
  const auto& quads = wave.m_TextComponents[0]->quads();
  ASSERT_EQ(quads.size(), 41u);
  EXPECT_NEAR(Lift(quads[10]), 40.f, 1.f);
  EXPECT_NEAR(Lift(quads[30]), 40.f, 1.f);
  EXPECT_NEAR(Lift(quads[20]), 0.f, 1.f);
  EXPECT_NEAR(Lift(quads[0]), 0.f, 1.f);
  // Rising towards the first crest a character leans up to the right, falling after it down.
  auto lean = [&](std::size_t i) { return quads[i].corners[2].y - quads[i].corners[1].y; };
  EXPECT_GT(lean(5), 0.f);
  EXPECT_LT(lean(15), 0.f);
}

TEST_F(TextEffectsTest, AFlatCurveLeavesTheTextAndAnEmptyTextIsSkipped) {
  Canvas();
  engine::Node& group = canvas->CreateChild("Flat");
  engine::Text& text = Line(group, "FLAT LINE");
  const auto straight = text.quads();
  auto& warp = group.AddComponent<WarpTextParent>();
  warp.VertexCurve = engine::AnimationCurve({{0.f, 0.f}, {1.f, 0.f}});
  warp.WarpText();
  ASSERT_EQ(text.quads().size(), straight.size());
  for (std::size_t i = 0; i < straight.size(); ++i)
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(text.quads()[i].corners[k].x, straight[i].corners[k].x, 1e-3f);
      EXPECT_NEAR(text.quads()[i].corners[k].y, straight[i].corners[k].y, 1e-3f);
    }
  warp.UpdateText("");
  EXPECT_TRUE(text.quads().empty());
  warp.UpdateText("BACK");
  EXPECT_EQ(text.quads().size(), 4u);
}

TEST_F(TextEffectsTest, TheWarpGroupSpinsAtItsSpeed) {
  Canvas();
  auto& warp = Warp("SPIN", engine::AnimationCurve(), 1.f);
  warp.SpeedMultiplier = 30.f;
  Run(2.f);
  EXPECT_NEAR(warp.node().localEulerAngles.z, 60.f, 1.f);
}

}  // namespace
}  // namespace SnapOpen::testing

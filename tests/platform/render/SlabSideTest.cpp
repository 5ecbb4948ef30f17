// A slab's side drawn once looks as a stack of its cross-sections does (the way a body
// with depth was drawn before), at rest and turned every way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SlabSide.h"
#include "platform/render/Window.h"

namespace SnapOpen::engine {
namespace {

// Draws one rounded slab twice with the same camera, first as a front with eight flat slices
// stacked behind it, then as a front with a single SlabSide, and compares the pictures by mean
// channel difference. Front() gives both the same turn and face, so only what lies behind the face
// can differ. Picture() renders the tree under one root, and the stack is switched off before the
// slab is built. The whole comparison runs once for each turn in the list at the end.
constexpr int kSize = 200;
constexpr glm::vec2 kSlab{0.30f, 0.25f};
constexpr float kCorner = 0.05f;
constexpr float kDepth = 0.06f;
constexpr int kSlices = 8;
const Color kFront = Color::FromBytes(240, 200, 60);
const Color kSide = Color::FromBytes(150, 120, 40);
const Color kRim = Color::FromBytes(190, 160, 70);

// In steps of 1/255.
double MeanDifference(const Texture& a, const Texture& b) {
  double sum = 0.;
  // The loop is bounded by a alone, so b must hold at least as many pixels. The low three bytes of
  // a pixel are compared and the top one is left out, hence the 3 in the divisor.
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {0, 8, 16}) sum += std::abs(static_cast<int>(a.pixels[i] >> shift & 0xff) - static_cast<int>(b.pixels[i] >> shift & 0xff));
  return sum / (3. * static_cast<double>(a.pixels.size()));
}

class SlabSideTest : public testing::TestWithParam<glm::vec3> {
 protected:
  // Declared before the engine, so it exists when the renderer takes it and is destroyed after the
  // engine.
  Window window{{.width = kSize, .height = kSize, .headless = true}};
  Engine engine;
  Renderer& renderer = engine.AddService<Renderer>(window);
  Scene& scene = engine.scenes().CreateScene("slab");
  Camera& camera = scene.CreateNode("Camera").AddComponent<Camera>();

  SlabSideTest() { camera.orthographicSize = 0.25f; }

  Node& Front(const std::string& name) {
    Node& root = scene.CreateNode(name);
    root.localEulerAngles = GetParam();
    auto& front = root.AddComponent<ShapeRenderer>();
    front.shape = ShapeRenderer::RoundedRect{kSlab, kCorner};
    front.color = kFront;
    front.sortingOrder = 10;
    return root;
  }

  Texture Picture(const Node& root) { return renderer.RenderTree(root, &camera, kSize, kSize); }
};

TEST_P(SlabSideTest, LooksAsTheStackOfSlicesItReplaces) {
  Node& stack = Front("Stack");
  for (int i = 1; i <= kSlices; ++i) {
    Node& slice = stack.CreateChild("Slice " + std::to_string(i));
    // Slice 1 lies at -0.0075 and slice 8 at the full depth, -0.06.
    slice.localPosition.z = -kDepth * static_cast<float>(i) / kSlices;
    auto& shape = slice.AddComponent<ShapeRenderer>();
    shape.shape = ShapeRenderer::RoundedRect{kSlab, kCorner};
    shape.color = i == kSlices ? kRim : kSide;
    // The slices take orders 9 down to 2, all under the front's 10.
    shape.sortingOrder = 10 - i;
  }
  const Texture expected = Picture(stack);
  stack.SetActive(false);

  Node& slab = Front("Slab");
  auto& side = slab.CreateChild("Side").AddComponent<SlabSide>();
  side.size = kSlab;
  side.cornerRadius = kCorner;
  side.depth = kDepth;
  // One slice in eight wears the rim colour, so the rim gets an eighth of the depth, 0.0075 of
  // 0.06.
  side.rimShare = 1.f / kSlices;
  side.color = kSide;
  side.rimColor = kRim;
  side.sortingOrder = 9;
  const Texture drawn = Picture(slab);
  // MeanDifference() indexes both pictures by the first one's size, so a mismatch has to stop the
  // test here.
  ASSERT_EQ(drawn.pixels.size(), expected.pixels.size());
  EXPECT_LT(MeanDifference(drawn, expected), 2.);

  // The side shows where the slab is turned, so the comparison is of something.
  side.SetEnabled(false);
  const Texture frontOnly = Picture(slab);
  // At rest the slices lie straight behind the front, so taking the side away need not change the
  // picture.
  if (GetParam() != glm::vec3(0.f)) {
    EXPECT_GT(MeanDifference(frontOnly, expected), 2.);
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, SlabSideTest,
                         testing::Values(glm::vec3(0.f), glm::vec3(0.f, 35.f, 0.f), glm::vec3(0.f, -60.f, 0.f),
                                         glm::vec3(0.f, 150.f, 0.f), glm::vec3(30.f, 0.f, 10.f),
                                         glm::vec3(-40.f, 45.f, 0.f)));

}  // namespace
}  // namespace SnapOpen::engine

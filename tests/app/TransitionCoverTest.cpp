#include "app/TransitionCover.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Canvas.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {
namespace {

// Drawn on a window wider than the portrait layout, so it has bars at the sides.
class TransitionCoverTest : public ::testing::Test {
 protected:
  engine::Window window{engine::WindowSettings{"cover", 640, 720, true}};
  engine::Engine engine;
  TransitionCover* cover = nullptr;

  TransitionCoverTest() {
    engine.AddService<engine::Renderer>(window);
    engine::Scene& scene = engine.scenes().CreateScene("menu");
    engine::Node& root = scene.CreateNode("Transition Canvas");
    root.AddComponent<engine::Canvas>();
    cover = &ui::Fill(root, "Cover").AddComponent<TransitionCover>();
    cover->material = std::make_shared<engine::Material>();
  }

  // Which of a grid of pixels the cover paints (the frame is black without it).
  std::vector<bool> Covered(float progress) {
    cover->material->SetFloat("_Alpha", progress);
    engine.Step(1.f / 60.f);
    engine::Texture frame = window.ReadPixels();
    std::vector<bool> covered;
    for (int y = 0; y < frame.height; y += 9)
      for (int x = 0; x < frame.width; x += 9)
        covered.push_back((frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0x00FFFFFFu) != 0u);
    return covered;
  }
  static int Count(const std::vector<bool>& v) { return static_cast<int>(std::count(v.begin(), v.end(), true)); }
};

TEST_F(TransitionCoverTest, CoversTheWholeWindowAtHalfwayAndNothingAtEitherEnd) {
  auto none = Covered(0.f), some = Covered(.3f), all = Covered(.5f), leaving = Covered(.8f), gone = Covered(1.f);
  const int total = static_cast<int>(all.size());
  EXPECT_EQ(Count(none), 0);
  EXPECT_EQ(Count(all), total);
  EXPECT_EQ(Count(gone), 0);
  EXPECT_GT(Count(some), 0);
  EXPECT_LT(Count(some), total);
  EXPECT_GT(Count(leaving), 0);
  EXPECT_LT(Count(leaving), total);
  // It comes in from the bottom and leaves through the top.
  EXPECT_TRUE(some.back());
  EXPECT_FALSE(some.front());
  EXPECT_TRUE(leaving.front());
  EXPECT_FALSE(leaving.back());
}

}  // namespace
}  // namespace SnapOpen

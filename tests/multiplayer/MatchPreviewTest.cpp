// Pictures of a running match, for looking at: run with --gtest_also_run_disabled_tests;
// PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "multiplayer/MatchFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"

namespace SnapOpen::testing {
namespace {

// Draws a match into a window and saves one picture during the countdown and one during the race.
// Shoot() opens the window before Room() brings the engine up, because the renderer is built on
// it.
class MatchPreviewTest : public MatchFixture {
 protected:
  void AddServices() override {
    MatchFixture::AddServices();
    engine->AddService<engine::FontLibrary>();
    engine->AddService<engine::Renderer>(*window);
  }
  // The window goes last, after the fixture has taken down what was drawing into it.
  void TearDown() override {
    MatchFixture::TearDown();
    window.reset();
  }

  void Shoot(int width, int height) {
    const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
    const std::string out = std::string(dir ? dir : "/tmp") + "/match-" + std::to_string(width) + "x" +
                            std::to_string(height);
    window.emplace(engine::WindowSettings{"match", width, height, true});
    Room(1);
    others[0]->rooms->SetNickName("AMY");
    // The new name travels through the service, so the match is set up only once our copy of the
    // room has it.
    ASSERT_TRUE(Until([&] { return Rooms().currentRoom()->players.at(others[0]->actor()).nickName == "AMY"; }));
    SetUpMatch(3.2);
    Step(200);
    EXPECT_TRUE(window->SavePng(out + "-countdown.png"));

    Race();
    auto computers = Computers();
    // Puts four computers out one by one, with play in between, so the picture shows places
    // already taken. The indices need at least eight computers.
    for (int i : {6, 1, 3, 7}) {
      computers[static_cast<std::size_t>(i)]->EndRound(false);
      Play(20);
    }
    Play(100);
    EXPECT_TRUE(window->SavePng(out + "-race.png"));
  }

  std::optional<engine::Window> window;
};

TEST_F(MatchPreviewTest, DISABLED_Phone) { Shoot(540, 960); }
TEST_F(MatchPreviewTest, DISABLED_Landscape) { Shoot(1280, 720); }

}  // namespace
}  // namespace SnapOpen::testing

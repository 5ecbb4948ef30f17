// Pictures of the shared widgets over a menu-like backdrop, for looking at: run with
// --gtest_also_run_disabled_tests; PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/BubbleButton.h"
#include "app/CurrencyAnimation.h"
#include "app/ErrorPopup.h"
#include "app/PopupManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "platform/tween/TweenManager.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {
namespace {

using engine::Color;

// Sets up a real window and engine with a menu holding the shared widgets. SetUp ends with one
// frame, after which the pointers below are filled in and a test can drive the widgets and save
// pictures between advances of the clock.
class WidgetPreviewTest : public ::testing::Test {
 protected:
  engine::Window window{engine::WindowSettings{"widgets", 540, 960, true}};
  engine::Engine engine;
  PopupManager* manager = nullptr;
  BubbleButton* play = nullptr;
  // Kept as a member because the popups are given this node when they are built.
  engine::Node* starCounter = nullptr;
  std::string out;

  void SetUp() override {
    // getenv returns null when the variable is not set, and a std::string must not be built from
    // null, hence the test before the assignment.
    const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
    out = dir ? dir : "/tmp";
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::FontLibrary>();
    engine.AddService<engine::InputRouter>(&window);
    engine.AddService<engine::Renderer>(window);
    // Build runs when the scene is loaded, not here, so `manager` and `play` stay null until the
    // load and the frame below.
    engine.scenes().Register(0, "Menu", [this](engine::Scene& scene) { Build(scene); });
    engine.scenes().LoadSceneAsync(0);
    engine.Step(1.f / 60.f);
  }

  // An EXPECT and not an ASSERT: a failed save fails the test, but the remaining pictures are
  // still taken.
  void Shoot(const std::string& name) { EXPECT_TRUE(window.SavePng(out + "/" + name + ".png")); }

 private:
  void Build(engine::Scene& scene) {
    engine::Node& root = scene.CreateNode("Menu Canvas");
    root.AddComponent<engine::Canvas>();
    auto& backdrop = ui::Fill(root, "Backdrop").AddComponent<engine::GradientQuad>();
    backdrop.color = Color::FromHex("#2A1F63");
    backdrop.topColor = Color::FromHex("#6A4BD1");

    engine::Node& header = ui::Node(root, "Header", ui::kTop, {0.f, -90.f}, {1000.f, 120.f});
    ui::Panel(header, Color{0.f, 0.f, 0.f, .18f}, 60.f);
    engine::Node& counter = ui::Node(header, "Stars", ui::kLeft, {260.f, 0.f}, {380.f, 96.f});
    ui::Panel(counter, Color{0.f, 0.f, 0.f, .22f}, 48.f);
    starCounter = &BuildStarIcon(counter, 96.f);
    // Moves the icon's anchors to the left edge of the counter, so that the offset of 40 counts
    // from there; the gem below is placed the same way.
    starCounter->rect.anchorMin = starCounter->rect.anchorMax = ui::kLeft;
    starCounter->rect.anchoredPosition = {40.f, 0.f};
    engine::Node& amount = ui::Node(counter, "Amount", ui::kCentre, {40.f, 0.f}, {260.f, 96.f});
    ui::Label(amount, "1250", 56.f, Color{}).size.reset();
    engine::Node& gems = ui::Node(header, "Gems", {1.f, .5f}, {-220.f, 0.f}, {300.f, 96.f});
    ui::Panel(gems, Color{0.f, 0.f, 0.f, .22f}, 48.f);
    engine::Node& gem = BuildGemIcon(gems, 90.f);
    gem.rect.anchorMin = gem.rect.anchorMax = ui::kLeft;
    gem.rect.anchoredPosition = {40.f, 0.f};
    engine::Node& gemAmount = ui::Node(gems, "Amount", ui::kCentre, {30.f, 0.f}, {200.f, 96.f});
    ui::Label(gemAmount, "35", 56.f, Color{}).size.reset();

    engine::Node& title = ui::Node(root, "Title", ui::kCentre, {0.f, 420.f}, {1000.f, 200.f});
    auto& t = ui::Label(title, "SnapOpen 2", 150.f, Color{});
    t.shadow.enabled = true;

    play = &BuildBubbleButton(root, "Play", "PLAY", ui::kCentre, {0.f, 60.f}, {560.f, 190.f}, BubbleStyle::Green());
    BuildBubbleButton(root, "Shifty", "SHIFTY", ui::kCentre, {-230.f, -170.f}, {400.f, 150.f}, BubbleStyle::Blue());
    BuildBubbleButton(root, "Memory", "MEMORY", ui::kCentre, {230.f, -170.f}, {400.f, 150.f}, BubbleStyle::Pink());
    BuildBubbleButton(root, "Endless", "ENDLESS", ui::kCentre, {-230.f, -360.f}, {400.f, 150.f},
                      BubbleStyle::Orange());
    // The only button made non-interactable, so the menu picture shows the locked look beside the
    // live ones.
    BuildBubbleButton(root, "Sequence", "LOCKED", ui::kCentre, {230.f, -360.f}, {400.f, 150.f},
                      BubbleStyle::Purple())
        .interactable = false;
    BuildBubbleButton(root, "Shop", "500", ui::kBottom, {0.f, 200.f}, {300.f, 130.f}, BubbleStyle::Purple());
    BuildBubbleButton(root, "Help", "?", ui::kBottom, {-360.f, 200.f}, {140.f, 140.f}, BubbleStyle::Blue());
    BuildBubbleButton(root, "Pause", "II", ui::kBottom, {360.f, 200.f}, {140.f, 140.f}, BubbleStyle::Orange());

    // Comes after both icons because it takes their addresses. The gem is a reference to a node in
    // the scene, so its address stays good after this function returns.
    manager = &BuildPopups(scene, starCounter, &gem).manager;
  }
};

// Works as a timeline: start an effect, advance to a telling moment, save, then advance further
// before the next effect so that the pictures do not run into each other. Changing a widget's
// durations can mean changing the times here.
TEST_F(WidgetPreviewTest, DISABLED_WritesEveryWidget) {
  engine.Advance(.2f);
  Shoot("widgets-menu");

  // The pointer goes down and is not released until the picture is taken, so the button is caught
  // in its held state.
  play->OnPointerDown({});
  engine.Advance(.15f);
  Shoot("widgets-pressed");
  play->OnPointerUp({});
  // Set only now, before the click, so the burst belongs to this picture and not to the pressed
  // one.
  play->playParticle = true;
  play->Click();
  engine.Advance(.12f);
  Shoot("widgets-burst");
  engine.Advance(1.f);

  // The empty braces pass no callback, as nothing here has to follow the animation.
  manager->currency->ShowCurrency(true, 12, {});
  engine.Advance(.45f);
  Shoot("widgets-stars");
  engine.Advance(2.f);

  manager->ShowError(Failure::ServerUnreachable, "connection refused (127.0.0.1:8080)");
  engine.Advance(.5f);
  Shoot("widgets-error");
  // By far the longest gap in the sequence, to keep the error out of the transition pictures. It
  // is engine time, stepped through by Advance.
  engine.Advance(10.f);

  manager->ShowTransition(true, {}, "Classic MODE");
  // Early enough to catch the cover part way in; the .5 s that follows brings it to .72 s, when
  // the window should be covered.
  engine.Advance(.22f);
  Shoot("widgets-transition-in");
  engine.Advance(.5f);
  Shoot("widgets-transition-covered");
  // Passing false plays the way out, which starts from the covered state reached above and is
  // caught after .2 s.
  manager->ShowTransition(false, {}, "");
  engine.Advance(.2f);
  Shoot("widgets-transition-out");
  engine.Advance(1.f);
  // Runs the way in again with a longer title and saves only the covered frame, to show how that
  // text sits.
  manager->ShowTransition(true, {}, "BACK TO MENU");
  engine.Advance(.6f);
  Shoot("widgets-transition-menu");
}

}  // namespace
}  // namespace SnapOpen

/*
 * Draws four translucent panels and a star icon on a plain backdrop and saves the frame as a PNG,
 * to be judged by eye, since it asserts nothing. The DISABLED_ prefix keeps it out of ordinary
 * runs. The services are added first, then the scene is registered and loaded, and frames are
 * stepped before the pixels are saved.
 */
#include <gtest/gtest.h>
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Canvas.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/tween/TweenManager.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
namespace SnapOpen {
TEST(Scratch, DISABLED_Star) {
  engine::Window window{engine::WindowSettings{"s", 540, 960, true}};
  engine::Engine engine;
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::FontLibrary>();
  engine.AddService<engine::Renderer>(window);
  engine.scenes().Register(0, "M", [](engine::Scene& scene) {
    engine::Node& root = scene.CreateNode("C");
    root.AddComponent<engine::Canvas>();
    auto& b = ui::Fill(root, "B").AddComponent<engine::GradientQuad>();
    b.color = engine::Color::FromHex("#2A1F63"); b.topColor = b.color;
    engine::Node& header = ui::Node(root, "Header", ui::kCentre, {0.f, 0.f}, {1000.f, 360.f});
    ui::Panel(header, engine::Color{0.f, 0.f, 0.f, .18f}, 60.f);
    engine::Node& counter = ui::Node(header, "Stars", ui::kLeft, {260.f, 0.f}, {380.f, 96.f});
    ui::Panel(counter, engine::Color{0.f, 0.f, 0.f, .22f}, 48.f);
    auto* star = &BuildStarIcon(counter, 96.f);
    // With both anchors on the left edge, the offset of 40 is measured from that edge of the
    // counter.
    star->rect.anchorMin = star->rect.anchorMax = ui::kLeft;
    star->rect.anchoredPosition = {40.f, 0.f};
    engine::Node& h2 = ui::Node(root, "Header2", ui::kCentre, {0.f, 500.f}, {1000.f, 120.f});
    ui::Panel(h2, engine::Color{0.f, 0.f, 0.f, .18f}, 60.f);
    engine::Node& h3 = ui::Node(root, "Header3", ui::kCentre, {0.f, -500.f}, {1000.f, 120.f});
    // Same size and colour as Header2 and mirrored below the centre, so the two differ only in the
    // last argument, 0 against 60.
    ui::Panel(h3, engine::Color{0.f, 0.f, 0.f, .18f}, 0.f);
  });
  engine.scenes().LoadSceneAsync(0);
  // The load is asynchronous, so the scene needs frames to come up and be drawn before the save.
  engine.Step(1.f / 60.f);
  engine.Step(1.f / 60.f);
  window.SavePng("/tmp/w/scratch.png");
}
}

// Pictures of hats for looking at: a headless window, a camera and a grid of locks, each
// wearing one hat, saved as PNG.
#pragma once

#include <string>
#include <vector>

#include "hats/Hat.h"
#include "hats/HatItem.h"
#include "hats/HatModels.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/Window.h"
#include "platform/tween/TweenManager.h"

namespace SnapOpen::testing {

// Add and AddIcon fill the grid from the top left, row by row, and share one cell counter. To
// picture a popped state, call PopAll, then Run long enough for the motion, then Save.
class HatSheet {
 public:
  static constexpr float kCellWide = 0.42f;
  // Four cells are 1.68 wide and six are about 2.99 high, which is the 16:9 portrait shape of the
  // window.
  static constexpr float kCellHigh = kCellWide * 16.f / 9.f * 4.f / 6.f;  // 4 × 6 fill the frame

  // The height follows from the width: 1080 pixels give 1920.
  HatSheet(int columns, int rows, int pixelsWide = 1080)
      : window_(engine::WindowSettings{"hats", pixelsWide, pixelsWide * 16 / 9, true}), columns_(columns), rows_(rows) {
    engine_.AddService<engine::TweenManager>();
    engine_.AddService<engine::Renderer>(window_);
    auto& camera = scene_.CreateNode("Camera").AddComponent<engine::Camera>();
    // This is half the visible height, so the larger need wins. A 2 × 2 sheet needs about 1.00 for
    // its rows but 1.49 for its columns at 16:9, giving about 0.75.
    camera.orthographicSize = std::max(rows * kCellHigh, columns * kCellWide * 16.f / 9.f) * 0.5f;
    camera.backgroundColor = engine::Color::FromHex("#2B2150");
  }

  // A lock in the next cell of the grid wearing the item's hat, dressed for its rarity.
  Hat& Add(const HatItem& item) {
    engine::Node& lock = scene_.CreateNode("Lock " + item.id);
    lock.localPosition = {NextCell() + glm::vec2(0.f, 0.01f), 0.f};
    auto& body = lock.AddComponent<engine::ShapeRenderer>();
    body.shape = engine::ShapeRenderer::RoundedRect{{0.30f, 0.25f}, 0.06f};
    // Half the body's height downwards, which puts its top edge at the node's origin, where the
    // hat holder sits.
    body.offset = {0.f, -0.125f};
    body.color = engine::Color::FromHex("#FF6F91");
    body.gradient = engine::Gradient::Vertical;
    body.gradientColor = engine::Color::FromHex("#FFC2D1");
    body.sortingOrder = 10;
    auto& face = lock.CreateChild("Face").AddComponent<engine::ShapeRenderer>();
    face.shape = engine::ShapeRenderer::Circle{0.075f};
    face.offset = {0.f, -0.125f};
    face.color = engine::Color::FromHex("#2E2A5A");
    // One above the body's 10, so the face is drawn over it.
    face.sortingOrder = 11;
    engine::Node& holder = lock.CreateChild("Hat Holder");
    Hat& hat = HatModels::Build(item, holder);
    // Chooses the animator, burst and materials for the rarity, so it has to come before any Pop.
    hat.Initialize(item.rarity);
    hats_.push_back(&hat);
    return hat;
  }

  // An icon in the next cell, as the user interface shows it.
  Hat& AddIcon(const HatItem& item) {
    engine::Node& cell = scene_.CreateNode("Icon " + item.id);
    cell.localPosition = {NextCell(), 0.f};
    auto& plate = cell.AddComponent<engine::ShapeRenderer>();
    plate.shape = engine::ShapeRenderer::RoundedRect{{0.38f, 0.38f}, 0.05f};
    plate.color = engine::Color::FromHex("#3C2F73");
    plate.sortingOrder = 0;
    Hat& hat = HatModels::BuildIcon(item, cell);
    hats_.push_back(&hat);
    return hat;
  }

  // Starts the pop on locks and icons alike; time must still pass before it can be seen.
  void PopAll() {
    for (Hat* hat : hats_) hat->Pop();
  }
  void UnPopAll() {
    for (Hat* hat : hats_) hat->UnPop();
  }
  void Run(float seconds) { engine_.Advance(seconds); }
  // The single frame draws what was added or changed since the last one. Returns whether the PNG
  // was written.
  bool Save(const std::string& path) {
    engine_.Step(1.f / 60.f);
    return window_.SavePng(path);
  }
  engine::Engine& engine() { return engine_; }

 private:
  // Centres the grid on the origin and uses up a cell per call. In a 4 × 6 grid, i = 5 is column
  // 1, row 1: x = (1 − 1.5) × 0.42 = −0.21 and y = (2.5 − 1) × 0.498 ≈ 0.75. Cells beyond columns
  // × rows land below the frame.
  glm::vec2 NextCell() {
    const int i = count_++;
    return {(static_cast<float>(i % columns_) - (columns_ - 1) * 0.5f) * kCellWide,
            ((rows_ - 1) * 0.5f - static_cast<float>(i / columns_)) * kCellHigh};
  }

  engine::Engine engine_;
  engine::Window window_;
  // Initialised from engine_, so it must stay declared after it.
  engine::Scene& scene_ = engine_.scenes().CreateScene("sheet");
  int columns_, rows_;
  int count_ = 0;
  std::vector<Hat*> hats_;
};

}  // namespace SnapOpen::testing

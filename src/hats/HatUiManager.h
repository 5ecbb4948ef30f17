// The inventory's three rarity tabs: choosing one slides the highlight under its
// button, brings its panel up and shows it, and sends the other two down, faded out
// and closed to presses (their cells would otherwise show through the chosen one); once
// away they are switched off.
#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class CanvasGroup;
class Node;
class Text;
}  // namespace engine

class HatUiManager : public engine::Component {
 public:
  static constexpr float kShownY = -80.f;
  static constexpr float kHiddenY = -668.8f;
  static constexpr engine::Color kBasicColor{0.30588236f, 0.41960785f, 0.74509805f, 1.f};
  static constexpr engine::Color kRareColor{0.78039217f, 0.29803923f, 0.627451f, 1.f};
  static constexpr engine::Color kGoldColor{0.98039216f, 0.7607843f, 0.37254903f, 1.f};
  static constexpr engine::Color kIdleColor{0.7294118f, 0.7294118f, 0.7294118f, 1.f};

  engine::Node* backRoundedButton = nullptr;
  engine::Node* basicHatsPanel = nullptr;
  engine::Node* rareHatsPanel = nullptr;
  engine::Node* goldHatsPanel = nullptr;
  engine::Text* basicButtonText = nullptr;
  engine::Text* rareButtonText = nullptr;
  engine::Text* goldButtonText = nullptr;

  void ShowBasicHats() { Show(0); }
  void ShowRareHats() { Show(1); }
  void ShowGoldHats() { Show(2); }
  // The tab shown now, 0 to 2.
  int chosen() const { return chosen_; }

 protected:
  void Start() override;

 private:
  int chosen_ = 0;

  void Show(int tab);
  void Place(engine::Node* panel, bool shown, bool animate);
};

}  // namespace SnapOpen

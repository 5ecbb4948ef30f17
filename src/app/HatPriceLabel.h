// Shows the random hat's price on a label, as PlayerManager::RandomHatPrice says it,
// and keeps it current when the backend's catalogue is read after the label was built.
// The price is dimmed while the player has fewer stars than that; a press without
// enough stars is answered with SayNotEnoughStars, for a moment: on `note`, shown in
// the price's place, when the label has one, else on the label itself.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Graphic;
class Node;
class Text;
}  // namespace engine

class HatPriceLabel : public engine::Component {
 public:
  static constexpr const char* kNotEnoughStars = "NOT ENOUGH STARS";
  static constexpr float kNoteSeconds = 1.6f;
  static constexpr float kDimAlpha = .45f;

  engine::Text* label = nullptr;
  std::string suffix;              // after the number: " STARS"
  engine::Text* note = nullptr;    // optional: where the answer to a short press shows
  engine::Node* noteTag = nullptr;  // optional: the note's own backing, shown with it
  engine::Graphic* icon = nullptr;  // optional: the price's star, dimmed with it

  void SayNotEnoughStars();
  bool saying() const { return noteLeft_ > 0.f; }
  bool affordable() const { return affordable_; }

 protected:
  void Start() override;
  void Update(float deltaTime) override;

 private:
  int shown_ = -1;
  bool affordable_ = true;
  float labelAlpha_ = -1.f;  // the label's and the icon's own alphas, read at the start
  float iconAlpha_ = 1.f;
  float noteLeft_ = 0.f;

  void ShowAffordable(bool affordable);
  // The note in the price's place, or the price back.
  void ShowNote(bool show);
};

}  // namespace SnapOpen

// Shows how full a text field is ("7/16") under it, in the accent colour once the
// field is full, and shakes the field when typing meets its limit, so nothing typed is
// cut off without the player seeing why.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

class CharacterCounter : public engine::Component {
 public:
  static constexpr float kShakeSeconds = .35f;
  static constexpr float kShakeDistance = 18.f;

  // Scene data.
  engine::InputField* field = nullptr;
  engine::Text* label = nullptr;
  engine::Node* shaken = nullptr;  // the field's box
  engine::Color color{1.f, 1.f, 1.f, 1.f};
  engine::Color fullColor{1.f, 1.f, 1.f, 1.f};

  // "7/16".
  static std::string Caption(std::size_t length, std::size_t limit);

 protected:
  void Awake() override;

 private:
  void OnChanged(const std::string&) { Show(); }
  void Show();
  void Shake();
};

}  // namespace SnapOpen

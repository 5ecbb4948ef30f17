// Base of every popup window: a canvas shown while the popup is open, an optional
// button that opens it and one that closes it, and the canvas group of popups that fade.
//
// Close hides the canvas 0.3 s after the call, leaving time for a closing animation;
// an Open within those 0.3 s does not cancel the hiding. With a `panel` set, the base
// pops it in on Open and shrinks it away on Close, fading `group` along with it.
//
// An open popup is modal: from Open to Close it holds the game behind it
// (engine::ModalPanels), so a round under way stands still and the lock takes no press.
#pragma once

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Node;
}  // namespace engine

class PopUpMenu : public engine::Component {
 public:
  static constexpr float kCloseDelay = .3f;

  engine::Canvas* canvas = nullptr;
  engine::Button* openButton = nullptr;   // optional
  engine::Button* closeButton = nullptr;  // optional
  engine::CanvasGroup* group = nullptr;
  engine::Node* panel = nullptr;  // optional: the card that pops in and out

  // Called once when the popup wakes, after its buttons are wired; the base does nothing.
  virtual void Init() {}
  virtual void Open();
  virtual void Close();
  void DisableGroup();

  // Shown right now.
  bool isOpen() const;

 protected:
  void Awake() override;

 private:
  engine::Tween panelMove_;
};

}  // namespace SnapOpen

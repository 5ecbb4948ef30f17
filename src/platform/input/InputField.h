// A one-line text entry. A click on it takes the keyboard focus (of the engine's
// InputRouter); typed text is appended at the end, Backspace removes the last character,
// Enter ends the edit with onSubmit, Escape or a press anywhere else ends it without.
// What is typed is always shown as it stands, never read as rich-text tags. While it
// has the focus a caret blinks after the text (on real time, so also while paused), and
// keys type instead of pressing buttons.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/IPointerHandler.h"

namespace SnapOpen::engine {

class InputRouter;
class Node;
class Text;

class InputField : public Component, public IPointerHandler {
 public:
  static constexpr float kCaretBlinkSeconds = .53f;

  enum class EditKey { Backspace, Submit, Cancel };

  Text* textComponent = nullptr;  // shows the text; its richText is switched off
  Text* placeholder = nullptr;    // optional: shown while the text is empty
  // optional: a child of textComponent's node, moved to the text's end (before the
  // placeholder while that shows)
  Node* caret = nullptr;
  std::size_t characterLimit = 0;  // in characters (code points); 0: no limit
  // The text's length in characters.
  std::size_t length() const;
  bool interactable = true;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onSubmit;
  // Typing met characterLimit: some typed characters were not taken.
  Event<> onLimitReached;

  const std::string& text() const { return text_; }
  // Cleaned like typed text and cut to characterLimit; raises onValueChanged when
  // the text changes.
  void SetText(std::string value);

  bool isFocused() const;
  // Takes (when active and enabled) or gives up the keyboard focus.
  void Focus();
  void Unfocus();

  // Called by the router while focused. Invalid UTF-8 and control characters are
  // dropped; what would pass characterLimit is cut off, and onLimitReached raised.
  void TypeText(std::string_view utf8);
  void PressEditKey(EditKey key);

  void OnPointerDown(const PointerEvent&) override {}
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void Awake() override;
  void Update(float) override;
  void OnDisable() override;

 private:
  std::string text_;
  double blinkStart_ = 0.0;

  InputRouter* Router() const;
  double Now() const;
  void Show();
  void ShowCaret();  // blinks on its own: every frame
  float CaretX() const;
};

}  // namespace SnapOpen::engine

/*
 * Keeps a one-line text in step with the nodes that show it. Typing and Backspace both go through
 * SetText, which cleans, stores and shows the new text before it tells listeners. Focus is not
 * stored in the field: the router holds it, and isFocused asks the router. The caret is worked out
 * afresh each frame from that answer and from the time since blinkStart_.
 */
#include "platform/input/InputField.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/Utf8.h"
#include "platform/input/InputRouter.h"
#include "platform/render/text/Text.h"

namespace SnapOpen::engine {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The printable characters of `utf8`, at most `limit` of them (0: all).
std::string Clean(std::string_view utf8, std::size_t limit) {
  std::string out;
  // Counts kept characters only, so dropped ones use up none of the limit: with limit 3, "a", a
  // tab and "bcd" give "abc".
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size() && (limit == 0 || count < limit);) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8At(utf8.substr(i), c);
    if (length == 0) {
      ++i;  // skip the bad byte; what follows may be valid again
      continue;
    }
    if (!IsControl(c)) {
      out.append(utf8.substr(i, length));
      ++count;
    }
    i += length;
  }
  return out;
}

// Characters of text already cleaned.
std::size_t CodePoints(std::string_view utf8) {
  // Counts the bytes that start a character; "é" is two bytes, the second a continuation, and
  // counts once.
  std::size_t count = 0;
  for (char c : utf8)
    if (!IsUtf8Continuation(c)) ++count;
  return count;
}

}  // namespace

void InputField::SetText(std::string value) {
  std::string clean = Clean(value, characterLimit);
  // Compared after cleaning, so a value that differs only in dropped characters raises nothing,
  // and a listener that sets the same text again does not loop.
  if (clean == text_) return;
  text_ = std::move(clean);
  blinkStart_ = Now();  // the caret stays lit while typing
  Show();
  onValueChanged.Invoke(text_);
}

bool InputField::isFocused() const {
  InputRouter* input = Router();
  return input && input->focusedField() == this;
}

void InputField::Focus() {
  InputRouter* input = Router();
  if (!input || !isActiveAndEnabled()) return;
  // Read before the focus moves; its caret is refreshed only afterwards, when its isFocused is
  // already false.
  InputField* previous = input->focusedField();
  input->SetFocusedField(this);
  if (previous && previous != this) previous->ShowCaret();  // hides it
  blinkStart_ = Now();
  ShowCaret();
}

void InputField::Unfocus() {
  if (!isFocused()) return;
  Router()->SetFocusedField(nullptr);
  ShowCaret();
}

std::size_t InputField::length() const { return CodePoints(text_); }

void InputField::TypeText(std::string_view utf8) {
  const std::string typed = Clean(utf8, 0);
  if (typed.empty()) return;
  // Worked out before SetText changes the length. With limit 5 and "abc", typing "def" leaves
  // "abcde" and reports the cut; a full field reports it too, though its text stays the same.
  const bool cut = characterLimit != 0 && length() + CodePoints(typed) > characterLimit;
  SetText(text_ + typed);
  if (cut) onLimitReached.Invoke();
}

void InputField::PressEditKey(EditKey key) {
  switch (key) {
    case EditKey::Backspace: {
      if (text_.empty()) return;
      // Steps back from the last byte to the one that starts its character, so a multi-byte
      // character goes whole: "aé" is cut at byte 1, leaving "a".
      std::size_t last = text_.size() - 1;
      while (last > 0 && IsUtf8Continuation(text_[last])) --last;
      SetText(text_.substr(0, last));
      break;
    }
    case EditKey::Submit: {
      // Unfocused first, so that a listener may focus it again.
      const std::string submitted = text_;
      Unfocus();
      onSubmit.Invoke(submitted);
      break;
    }
    case EditKey::Cancel:
      Unfocus();
      break;
  }
}

void InputField::OnPointerClick(const PointerEvent&) {
  if (interactable) Focus();
}

void InputField::Awake() { Show(); }

void InputField::Update(float) { ShowCaret(); }

void InputField::OnDisable() { Unfocus(); }

InputRouter* InputField::Router() const { return node().scene().engine().FindService<InputRouter>(); }

double InputField::Now() const { return node().scene().engine().time().unscaledTime; }

void InputField::Show() {
  if (textComponent) {
    textComponent->richText = false;
    textComponent->text = text_;
  }
  if (placeholder) placeholder->SetEnabled(text_.empty());
  ShowCaret();
}

void InputField::ShowCaret() {
  if (!caret) return;
  // Lit for the first half of each 1.06-second period: on at 0.3 s, off at 0.7 s, on again at 1.2
  // s.
  const bool blinkOn = std::fmod(Now() - blinkStart_, 2.0 * kCaretBlinkSeconds) < kCaretBlinkSeconds;
  caret->SetActive(blinkOn && isFocused());
  // CaretX uses textComponent unchecked, so this test must come first.
  if (caret->activeSelf() && textComponent) caret->rect.anchoredPosition.x = CaretX();
}

// Where the drawn text ends, from the centre of the text's rectangle; with no text,
// where the placeholder begins, so the caret never runs through its words.
float InputField::CaretX() const {
  if (text_.empty() && placeholder && placeholder->enabled() && placeholder->preferredWidth() > 0.f) {
    glm::vec2 min, max;
    placeholder->Rect(min, max);
    const float width = placeholder->preferredWidth();
    const float halfRect = (max.x - min.x) / 2.f;
    // Keeps the caret clear of the first letter: a centred placeholder 200 wide and a caret 2 wide
    // put it at -100 - 8 = -108.
    const float gap = caret->rect.sizeDelta.x * 4.f;
    switch (placeholder->horizontalAlignment) {
      case HorizontalAlignment::Left:
        return -halfRect;  // where its first letter starts
      case HorizontalAlignment::Center:
        return -width / 2.f - gap;
      case HorizontalAlignment::Right:
        break;
    }
    return halfRect - width - gap;
  }
  glm::vec2 min, max;
  textComponent->Rect(min, max);
  const float width = textComponent->preferredWidth();
  const float halfRect = (max.x - min.x) / 2.f;
  switch (textComponent->horizontalAlignment) {
    case HorizontalAlignment::Left:
      // The text starts at -halfRect, so 120 of text in a rectangle 400 wide ends at 120 - 200 =
      // -80.
      return width - halfRect;
    case HorizontalAlignment::Center:
      return width / 2.f;
    case HorizontalAlignment::Right:
      break;
  }
  return halfRect;
}

}  // namespace SnapOpen::engine

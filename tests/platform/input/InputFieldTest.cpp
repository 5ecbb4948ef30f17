/*
 * Drives an input field the way a player would, through the input router, and checks its text,
 * focus, placeholder, caret and events. Pointer presses, key names and UTF-8 text are injected
 * into the router, which passes text and keys on to the field that has the focus, and a frame then
 * runs before the results are checked. A key-accepting button shares the router and shows whether
 * a key reached the field or pressed something else. One table test calls the field directly, and
 * the last test builds its own window to cover SDL's events and clipboard.
 */
#include "platform/input/InputField.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Window.h"
#include "platform/render/text/FakeFont.h"
#include "platform/render/text/Text.h"

namespace SnapOpen::engine {
namespace {

using Strings = std::vector<std::string>;

// A 400 × 100 name field mid-canvas (a background with its text, placeholder and, in
// the text, a caret) and a button above it that takes keys, on a 1080 × 1920 screen.
class InputFieldTest : public ::testing::Test {
 protected:
  // Measured from the top left with y pointing down, while anchored positions point up from the
  // centre. The button's anchored y of 500 is therefore 960 - 500 = 460 here.
  static constexpr glm::vec2 kField{540.f, 960.f};   // canvas reference units
  static constexpr glm::vec2 kButton{540.f, 460.f};

  // The members are initialised in the order they are declared, and each reference below needs the
  // ones above it: the text needs the field's node, which needs the canvas, which needs the
  // engine.
  Engine engine;
  InputRouter& router = engine.AddService<InputRouter>();
  testing::FakeFont font;
  Node& canvas = engine.scenes().CreateScene("entry").CreateNode("Canvas");
  Node& fieldNode = canvas.CreateChild("Name");
  InputField& field = fieldNode.AddComponent<InputField>();
  Text& text = AddText("Text");
  Text& placeholder = AddText("Placeholder");
  Node& caret = text.node().CreateChild("Caret");
  Strings changes, submits;
  std::vector<bool> buttonPresses;  // whether a field had the focus at each press

  void SetUp() override {
    router.SetScreenSize({1080.f, 1920.f});
    canvas.AddComponent<Canvas>();
    fieldNode.rect.sizeDelta = {400.f, 100.f};
    fieldNode.AddComponent<Image>().raycastTarget = true;
    text.raycastTarget = true;  // presses land on the field's child
    caret.AddComponent<Image>();
    field.textComponent = &text;
    field.placeholder = &placeholder;
    field.caret = &caret;
    field.onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    field.onSubmit.AddListener([this](const std::string& t) { submits.push_back(t); });

    Node& play = canvas.CreateChild("Play");
    play.rect.anchoredPosition = {0.f, 500.f};
    play.rect.sizeDelta = {200.f, 200.f};
    play.AddComponent<Image>().raycastTarget = true;
    auto& button = play.AddComponent<OnPressButton>();
    button.acceptsKeys = true;
    // Records the focus during the press itself, so a test can tell whether the field let go
    // before or after the button was told.
    button.onPointerDown.AddListener([this] { buttonPresses.push_back(router.focusedField() != nullptr); });
  }

  Text& AddText(const char* name) {
    Node& node = fieldNode.CreateChild(name);
    node.rect.sizeDelta = {400.f, 100.f};
    auto& t = node.AddComponent<Text>();
    t.font = &font;
    t.fontSize = 10.f;  // most characters 5 units wide
    return t;
  }

  void Frame() { engine.Step(1.f / 60.f); }
  void Tap(glm::vec2 at) {
    router.InjectCanvasPointerDown(at);
    router.InjectCanvasPointerUp(at);
    Frame();
  }
  // Goes through the router, so it reaches a field only when one has the focus, unlike a direct
  // call to TypeText.
  void Type(std::string_view utf8) {
    router.InjectText(utf8);
    Frame();
  }
  void Key(std::string_view name) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // after an unknown key name.
    ASSERT_TRUE(router.InjectKey(name));
    Frame();
  }
};

TEST_F(InputFieldTest, AClickFocusesAndTypedTextShowsAsItStands) {
  // Starts as true so that the check below proves the field turns it off; otherwise the typed tags
  // could be taken as markup.
  text.richText = true;
  field.interactable = false;
  Tap(kField);
  Type("ignored");  // nobody has the focus
  EXPECT_FALSE(field.isFocused());

  field.interactable = true;
  Tap(kField);
  EXPECT_TRUE(field.isFocused());
  EXPECT_EQ(router.focusedField(), &field);
  Type("<b>Ann</b>");
  router.InjectCanvasPointerDown(kField);  // a press on the field itself keeps the focus
  Frame();
  Type(" & <color=red>Bo");
  EXPECT_TRUE(field.isFocused());
  EXPECT_EQ(field.text(), "<b>Ann</b> & <color=red>Bo");
  EXPECT_EQ(text.text, field.text());
  EXPECT_FALSE(text.richText);
  // Each entry is the whole text after a change, not the piece typed, and the extra press on the
  // field adds none.
  EXPECT_EQ(changes, (Strings{"<b>Ann</b>", "<b>Ann</b> & <color=red>Bo"}));
}

TEST_F(InputFieldTest, TypingKeepsValidPrintableCharactersUpToTheLimitAndSaysWhenItCuts) {
  // Some literals are split after a hex escape because C++ takes in every hex digit that follows:
  // "\x7fe" would be a single escape, not a control character and an e.
  struct Case {
    const char* name;
    // Zero means no limit.
    std::size_t limit;
    const char* before;
    const char* typed;
    const char* after;
    // True only when a printable character had to be left out. With a limit of 2, "ab" plus "c"
    // cuts, but "ab" plus a control character does not, since that would be dropped anyway.
    bool cut;
  } cases[] = {
      {"control characters", 0, "", "a\tb\nc\rd\x7f" "e\x01", "abcde", false},
      {"a C1 control (next line)", 0, "", "x\xC2\x85y", "xy", false},
      {"a sequence cut short", 0, "", "A\xC3" "B", "AB", false},
      {"bad lead, overlong and stray bytes", 0, "", "\xFF\xC0\xAF" "ok\x80", "ok", false},
      {"a surrogate", 0, "x", "\xED\xA0\x80", "x", false},
      {"past U+10FFFF", 0, "x", "\xF4\x90\x80\x80", "x", false},
      {"the limit counts characters", 2, "", "ÄÖÜ", "ÄÖ", true},
      {"the limit counts what is there", 3, "ab", "😀c", "ab😀", true},
      {"filling it exactly", 3, "ab", "😀", "ab😀", false},
      {"at the limit", 2, "ab", "c", "ab", true},
      {"a control character at the limit", 2, "ab", "\x01", "ab", false},
  };
  int cuts = 0;
  field.onLimitReached.AddListener([&] { ++cuts; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field.characterLimit = c.limit;
    field.SetText(c.before);
    // Cleared after the starting text is set, so the counts below come from TypeText alone.
    changes.clear();
    cuts = 0;
    field.TypeText(c.typed);
    EXPECT_EQ(field.text(), c.after);
    // One call reports one change however many characters it adds, and none when the text ends up
    // the same.
    EXPECT_EQ(changes.size(), std::string(c.before) == c.after ? 0u : 1u);
    EXPECT_EQ(cuts, c.cut ? 1 : 0);
  }
  // Lifts the limit of 2 left by the last case. The text below takes 2 + 2 + 4 = 8 bytes for its 3
  // characters.
  field.characterLimit = 0;
  field.SetText("ÄÖ😀");
  EXPECT_EQ(field.length(), 3u);  // characters, not bytes
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCharacters) {
  Tap(kField);
  // The three characters take 1, 2 and 4 bytes in UTF-8, so removing one byte at a time would
  // leave broken sequences behind.
  Type("aé😀");
  Key("Backspace");
  EXPECT_EQ(field.text(), "aé");
  SDL_Event held{};  // held down, Backspace repeats
  held.type = SDL_KEYDOWN;
  held.key.keysym.sym = SDLK_BACKSPACE;
  held.key.repeat = 1;
  router.HandleEvent(held);
  Frame();
  EXPECT_EQ(field.text(), "a");
  Key("Backspace");
  Key("Backspace");  // nothing left: no change
  EXPECT_EQ(field.text(), "");
  // Five edits give four entries, because Backspace on an empty text reports nothing.
  EXPECT_EQ(changes, (Strings{"aé😀", "aé", "a", ""}));
}

TEST_F(InputFieldTest, EachWayOfEndingTheEditLeavesTheText) {
  struct Case {
    const char* name;
    std::function<void()> end;
    bool submits;
  } cases[] = {
      {"Enter", [&] { router.InjectKey("Enter"); }, true},
      {"Escape", [&] { router.InjectKey("Escape"); }, false},
      {"a press elsewhere", [&] { router.InjectCanvasPointerDown(kButton); }, false},
      {"a press on nothing", [&] { router.InjectCanvasPointerDown({100.f, 1800.f}); }, false},
      {"the field disabled", [&] { field.SetEnabled(false); }, false},
      {"its node deactivated", [&] { fieldNode.SetActive(false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what an earlier case did: after the round that disables the field, the next one could
    // not focus it.
    field.SetEnabled(true);
    fieldNode.SetActive(true);
    field.SetText("");
    submits.clear();
    Tap(kField);
    Type("Bo");
    c.end();
    Frame();
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(router.focusedField(), nullptr);
    EXPECT_FALSE(caret.activeSelf());
    Type("x");  // goes nowhere
    EXPECT_EQ(field.text(), "Bo");
    EXPECT_EQ(submits, c.submits ? Strings{"Bo"} : Strings{});
  }
  // The single entry is the press on the button. The Enter that ended the first edit was used up
  // by the field, though the button accepts keys.
  EXPECT_EQ(buttonPresses, std::vector<bool>{false});  // the field had let go before the button heard the press
}

TEST_F(InputFieldTest, WhileEditingKeysTypeInsteadOfPressing) {
  Key("Space");
  EXPECT_EQ(buttonPresses.size(), 1u);
  Tap(kField);
  // The key itself must add no character: the text event that follows brings the space, and
  // handling both would type two.
  Key("Space");
  Type(" ");  // how a space really arrives
  EXPECT_EQ(field.text(), " ");
  Key("Enter");  // ends the edit, presses nothing
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(buttonPresses.size(), 1u);
  Key("Enter");
  EXPECT_EQ(buttonPresses.size(), 2u);

  Tap(kField);
  SDL_Event gamepad{};  // a gamepad has no text to type: A still presses
  gamepad.type = SDL_CONTROLLERBUTTONDOWN;
  gamepad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  router.HandleEvent(gamepad);
  Frame();
  // The first two presses came before and after the edit, while the third came during it, with the
  // field still focused.
  EXPECT_EQ(buttonPresses, (std::vector<bool>{false, false, true}));
}

TEST_F(InputFieldTest, ADestroyedFieldLeavesNoFocusBehind) {
  Tap(kField);
  fieldNode.Destroy();
  Frame();
  EXPECT_EQ(router.focusedField(), nullptr);
  router.InjectText("x");
  router.InjectKey("Backspace");
  // With the field gone, Space must press the button again, which shows that the router no longer
  // holds keys back for an edit.
  router.InjectKey("Space");
  Frame();
  EXPECT_EQ(buttonPresses, std::vector<bool>{false});
}

TEST_F(InputFieldTest, ThePlaceholderShowsOnlyWhileEmpty) {
  Frame();
  EXPECT_TRUE(placeholder.enabled());
  // The placeholder follows the text at once, without waiting for a frame.
  field.SetText("Bo");
  EXPECT_FALSE(placeholder.enabled());
  Tap(kField);
  Key("Backspace");
  EXPECT_FALSE(placeholder.enabled());
  // Emptying the text brings the placeholder back even though the field still has the focus.
  Key("Backspace");
  EXPECT_TRUE(placeholder.enabled());
}

TEST_F(InputFieldTest, TheCaretBlinksOnRealTimeWhileFocused) {
  Frame();
  EXPECT_FALSE(caret.activeSelf());
  engine.time().timeScale = 0.f;  // paused game, still blinking
  Tap(kField);
  EXPECT_TRUE(caret.activeSelf());
  // The constant is the length of one phase, not of a full blink: after one the caret is hidden,
  // after two it is shown again.
  engine.Advance(InputField::kCaretBlinkSeconds);
  EXPECT_FALSE(caret.activeSelf());
  Tap(kField);  // a new focus starts a new blink
  EXPECT_TRUE(caret.activeSelf());
  engine.Advance(2 * InputField::kCaretBlinkSeconds);
  EXPECT_TRUE(caret.activeSelf());
}

TEST_F(InputFieldTest, TheCaretSitsAtTheEndOfTheText) {
  Tap(kField);
  // The rectangle is 400 wide and centred on 0, so its left edge is at -200.
  EXPECT_FLOAT_EQ(caret.rect.anchoredPosition.x, -200.f);  // empty: the left edge
  // Before a centred placeholder's words, never through them.
  placeholder.text = "tap to type";
  placeholder.horizontalAlignment = HorizontalAlignment::Center;
  Frame();
  // Adding the caret's full width keeps it clear of the words even if x marks its left side.
  EXPECT_LT(caret.rect.anchoredPosition.x + caret.rect.sizeDelta.x, -placeholder.preferredWidth() / 2.f);
  Type("ab");
  // Left gives -200 + 10 = -190, centre gives 10 / 2 = 5, and right leaves the end of the text at
  // the edge, 200.
  const struct {
    HorizontalAlignment alignment;
    float x;  // from the centre of the 400-unit rectangle; "ab" is 10 wide
  } cases[] = {
      {HorizontalAlignment::Left, -190.f}, {HorizontalAlignment::Center, 5.f}, {HorizontalAlignment::Right, 200.f}};
  for (const auto& c : cases) {
    text.horizontalAlignment = c.alignment;
    Frame();
    EXPECT_FLOAT_EQ(caret.rect.anchoredPosition.x, c.x);
  }
}

// With a real window, SDL's text input runs only during an edit, and its text and the
// clipboard's reach the field. SDL's dummy driver gives a window without a display or
// graphics libraries.
TEST(InputFieldWindowTest, TextInputAndPasteFromTheWindow) {
  // Must come before the window, since SDL chooses its driver when video starts. The override
  // priority also beats a driver set in the environment.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  // Declared before the engine so that it is destroyed after the router that was given its
  // address.
  Window window({.width = 108, .height = 192});
  Engine engine;
  engine.AddService<InputRouter>(&window);
  // No text, placeholder or caret is attached, so the field has to work without them, and Focus
  // stands in for a press.
  auto& field = engine.scenes().CreateScene("window").CreateNode("Name").AddComponent<InputField>();
  EXPECT_FALSE(SDL_IsTextInputActive());
  field.Focus();
  EXPECT_TRUE(SDL_IsTextInputActive());

  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::strcpy(typed.text.text, "Ann ");
  window.HandleEvent(typed, engine);
  ASSERT_EQ(SDL_SetClipboardText("Lee"), 0);
  SDL_Event paste{};
  paste.type = SDL_KEYDOWN;
  paste.key.keysym.sym = SDLK_v;
  paste.key.keysym.mod = KMOD_LCTRL;
  window.HandleEvent(paste, engine);
  // Both events were handled before this one step, so their order must be kept for the paste to
  // land after "Ann ".
  engine.Step(1.f / 60.f);
  EXPECT_EQ(field.text(), "Ann Lee");

  field.Unfocus();
  EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
}  // namespace SnapOpen::engine

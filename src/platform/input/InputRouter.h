// Routes pointer presses (mouse and touch alike) to the top-most interactive element
// under the pointer: the graphic drawn last there that is a raycast target, in an
// active node with the graphic enabled, under no canvas group that is non-interactable
// or lets presses through. So screen-space canvases take presses before the world, a
// higher sort order before a lower, and a later sibling before an earlier one. The
// handlers (IPointerHandler components) of the hit node, or of its nearest ancestor
// that has some, receive Down; the same handlers receive Up when that press lifts, and
// Click if it lifts on the same element.
//
// Space, Enter and a gamepad's A press the top-most active OnPressButton that accepts
// keys. While an InputField has the keyboard focus, typed text (and Ctrl+V's clipboard)
// goes to it and Backspace, Enter and Escape edit it instead, so Space and Enter press
// no button; a press anywhere outside the field takes the focus away. Escape with no
// field focused raises onEscape. Presses, keys
// and text are queued as they arrive (from the window's SDL events or injected by code)
// and dispatched in BeforeUpdate; while the game is in the background they are dropped.
//
// Every press and key carries the moment it happened on the engine's game clock
// (PointerEvent::time): a window's event by its SDL timestamp, placed between the last
// frame and this one; an injected one by the time given, or the clock's time when it
// was injected. An event given a moment still to come waits, with all queued after it,
// for the first frame that has reached that moment.
//
// A press that moves more than kDragThreshold pixels becomes a drag of the nearest
// IDragHandler at or above the node it landed on: that handler gets BeginDrag, Drag for
// each move and EndDrag when the press lifts, and the press clicks nothing.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Event.h"
#include "platform/input/IPointerHandler.h"
#include "platform/render/Rect.h"

struct _SDL_GameController;
union SDL_Event;

namespace SnapOpen::engine {

class Engine;
class Graphic;
class InputField;
class Node;
class Window;

class InputRouter : public EngineService {
 public:
  static constexpr std::int64_t kMouse = -1;
  static constexpr std::int64_t kKeyboard = -2;
  static constexpr float kDragThreshold = 10.f;  // screen pixels

  // With a window (which must outlive the router), reads its events and its size;
  // without one, call SetScreenSize.
  explicit InputRouter(Window* window = nullptr);
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;
  ~InputRouter() override;

  void SetScreenSize(glm::vec2 size) { screenSize_ = size; }
  glm::vec2 screenSize() const;

  // Screen pixels. `time`: the press's moment on the game clock; none: now.
  void InjectPointerDown(glm::vec2 screen, std::int64_t pointerId = 0, std::optional<double> time = std::nullopt);
  void InjectPointerUp(glm::vec2 screen, std::int64_t pointerId = 0, std::optional<double> time = std::nullopt);
  // A held press moving to `screen`.
  void InjectPointerMove(glm::vec2 screen, std::int64_t pointerId = 0);
  // Canvas reference units as on a 1080 × 1920 screenshot (origin top left, y down),
  // mapped to the screen when dispatched.
  void InjectCanvasPointerDown(glm::vec2 reference, std::int64_t pointerId = 0);
  void InjectCanvasPointerUp(glm::vec2 reference, std::int64_t pointerId = 0);
  void InjectCanvasPointerMove(glm::vec2 reference, std::int64_t pointerId = 0);
  // A key by its SDL name ("Space", "Return", "Backspace", "Escape"; "Enter" works
  // too), pressed at `time` on the game clock (none: now); false if unknown.
  bool InjectKey(std::string_view name, std::optional<double> time = std::nullopt);
  // Text as typed, for the focused field.
  void InjectText(std::string_view utf8);

  // Escape pressed while no field has the keyboard focus: the desktop's back key.
  Event<> onEscape;

  // The field that has the keyboard focus, or null.
  InputField* focusedField() const;

  // Mouse buttons, fingers, keys, text input and gamepad buttons; other events are ignored.
  void HandleEvent(const SDL_Event& event);

  void BeforeUpdate(Engine& engine) override;

  // The graphic a press at `screen` would hit now, or null.
  Graphic* Raycast(Engine& engine, glm::vec2 screen) const;
  // Where on screen to press to hit a node: the centre of its first graphic's bounds
  // (of its rectangle for a user-interface node); none when it is not drawn.
  std::optional<glm::vec2> ScreenPointOf(Engine& engine, const Node& node) const;
  // The nodes whose pointer handlers presses at `points` (screen pixels) would reach
  // now, null where none would; one look at the scenes serves every point.
  std::vector<Node*> HandlersAt(Engine& engine, const std::vector<glm::vec2>& points) const;
  // The screen box around a node's rectangle; none when it is not drawn.
  std::optional<Rect> ScreenRectOf(Engine& engine, const Node& node) const;

 private:
  friend class InputField;  // moves the focus through SetFocusedField

  // Key: a keyboard key; Press: a gamepad's A, which always presses.
  enum class Kind { Down, Up, Move, Key, Press, Text };
  struct Pending {
    Kind kind;
    glm::vec2 position{0.f};
    bool canvasUnits = false;
    std::int64_t pointerId = kKeyboard;
    std::int32_t key = 0;  // the SDL keycode of a Key
    std::string text;      // UTF-8 of a Text
    double time = 0.0;     // game seconds, when not from SDL
    bool fromSdl = false;
    std::uint32_t ticks = 0;  // SDL's timestamp (ms) of a window's event
  };
  struct Press {
    Node* target = nullptr;  // the pointer handlers' node, may be null
    std::weak_ptr<int> alive;
    Node* dragNode = nullptr;  // the drag handlers' node, may be null
    std::weak_ptr<int> dragAlive;
    glm::vec2 start{0.f};
    glm::vec2 last{0.f};
    bool dragging = false;
  };
  struct Focus {
    InputField* field = nullptr;
    std::weak_ptr<int> alive;
  };

  Window* window_;
  ListenerKey windowListener_;
  glm::vec2 screenSize_{0.f};
  std::vector<Pending> pending_;
  std::map<std::int64_t, Press> presses_;
  std::vector<_SDL_GameController*> controllers_;
  Focus focus_;

  // A real window, with SDL's video: text input and the clipboard exist.
  bool hasScreen() const;
  // The game clock now, for an event injected without a moment.
  static double Now();
  // A window's event, stamped by SDL.
  void QueueSdl(Pending pending, std::uint32_t ticks);
  // When a queued event happened on the game clock; a window's event within this frame.
  static double MomentOf(const Pending& p, const Engine& engine, std::uint32_t ticksNow);
  void SetFocusedField(InputField* field);
  void Down(Engine& engine, const PointerEvent& event);
  void Up(Engine& engine, const PointerEvent& event);
  void Move(const PointerEvent& event);
  void KeyDown(Engine& engine, std::int32_t key, double time);
  void PressKey(Engine& engine, double time);
};

}  // namespace SnapOpen::engine

/*
 * Window events and injected input join one queue, which BeforeUpdate drains in order once a
 * frame, giving each entry a game time and passing it to the pointer, key or text handling. Down
 * records a press under its pointer id, Move may turn it into a drag, and Up removes it and
 * decides whether it was a click. Hit tests walk the draw order backwards, then climb from the
 * graphic to the nearest node with a live handler. A focused InputField takes the keys that would
 * otherwise press buttons.
 */
#include "platform/input/InputRouter.h"

#include <SDL.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

#include <limits>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/IDragHandler.h"
#include "platform/input/InputField.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/Graphic.h"
#include "platform/render/Window.h"

namespace SnapOpen::engine {

namespace {

// A disabled handler doesn't count, so a press on its node climbs on to the parent.
bool HasLiveHandler(const Node& node) {
  for (auto& c : node.components())
    if (c->isActiveAndEnabled() && dynamic_cast<IPointerHandler*>(c.get())) return true;
  return false;
}

// The nearest node, from `node` up, with a live pointer handler.
Node* HandlerNode(Node& node) {
  for (Node* n = &node; n; n = n->parent())
    if (HasLiveHandler(*n)) return n;
  return nullptr;
}

// The graphic drawn last at `screen` that takes presses.
Graphic* TopHit(const std::vector<DrawItem>& items, glm::vec2 screen) {
  // Items come in draw order, so walking backwards meets the topmost graphic first.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->raycastable || !it->graphic->raycastTarget) continue;
    std::optional<glm::vec2> local = DrawOrder::ScreenToLocal(it->frame.toScreen, screen);
    if (local && it->graphic->Raycast(*local)) return it->graphic;
  }
  return nullptr;
}

// The nearest node, from `node` up, with a live drag handler.
Node* DragNode(Node& node) {
  for (Node* n = &node; n; n = n->parent())
    for (auto& c : n->components())
      if (c->isActiveAndEnabled() && dynamic_cast<IDragHandler*>(c.get())) return n;
  return nullptr;
}

// Works like ForEachHandler, for drags: the handlers are listed before the first call, because a
// callback may add or destroy components and so upset a loop over node.components().
template <class F>
void ForEachDragHandler(Node& node, F fn) {
  std::vector<std::pair<Component*, std::weak_ptr<int>>> handlers;
  for (auto& c : node.components())
    if (dynamic_cast<IDragHandler*>(c.get())) handlers.emplace_back(c.get(), c->lifetimeToken());
  for (auto& [component, alive] : handlers)
    if (!alive.expired() && component->isActiveAndEnabled()) fn(*dynamic_cast<IDragHandler*>(component));
}

// Calls `fn` on each live handler of `node`, safe against handlers that change the
// node's components or switch each other off.
template <class F>
void ForEachHandler(Node& node, F fn) {
  std::vector<std::pair<Component*, std::weak_ptr<int>>> handlers;
  for (auto& c : node.components())
    if (dynamic_cast<IPointerHandler*>(c.get())) handlers.emplace_back(c.get(), c->lifetimeToken());
  // The state is tested just before each call, not when listing: an earlier handler may have
  // destroyed or disabled this one.
  for (auto& [component, alive] : handlers)
    if (!alive.expired() && component->isActiveAndEnabled()) fn(*dynamic_cast<IPointerHandler*>(component));
}

bool IsPressKey(SDL_Keycode key) { return key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// The keys the router acts on; held, only the editing ones repeat.
bool IsQueuedKey(SDL_Keycode key, bool repeat) {
  return key == SDLK_BACKSPACE || key == SDLK_PASTE || (!repeat && (IsPressKey(key) || key == SDLK_ESCAPE));
}

bool IsWithin(const Node& node, const Node& root) { return &node == &root || node.IsChildOf(root); }

}  // namespace

InputRouter::InputRouter(Window* window) : window_(window) {
  // The listener captures `this`, so the destructor has to remove it before the router goes.
  if (window_) windowListener_ = window_->events.AddListener([this](const SDL_Event& e) { HandleEvent(e); });
  // SDL starts with text input on; it is wanted (and an input method shown) only while
  // a field has the focus.
  if (hasScreen()) SDL_StopTextInput();
}

InputRouter::~InputRouter() {
  if (window_) window_->events.RemoveListener(windowListener_);
  for (auto* controller : controllers_) SDL_GameControllerClose(controller);
}

glm::vec2 InputRouter::screenSize() const { return window_ ? glm::vec2(window_->outputSize()) : screenSize_; }

double InputRouter::Now() { return Engine::exists() ? Engine::current().time().time : 0.0; }

// Without a time the press counts as happening now. A time ahead of the game clock makes
// BeforeUpdate hold it back, together with everything queued behind it.
void InputRouter::InjectPointerDown(glm::vec2 screen, std::int64_t pointerId, std::optional<double> time) {
  pending_.push_back({.kind = Kind::Down, .position = screen, .pointerId = pointerId, .time = time.value_or(Now())});
}

void InputRouter::InjectPointerUp(glm::vec2 screen, std::int64_t pointerId, std::optional<double> time) {
  pending_.push_back({.kind = Kind::Up, .position = screen, .pointerId = pointerId, .time = time.value_or(Now())});
}

void InputRouter::InjectPointerMove(glm::vec2 screen, std::int64_t pointerId) {
  pending_.push_back({.kind = Kind::Move, .position = screen, .pointerId = pointerId, .time = Now()});
}

void InputRouter::InjectCanvasPointerMove(glm::vec2 reference, std::int64_t pointerId) {
  // The `true` marks a position in canvas reference units; BeforeUpdate converts it with the
  // screen size of the frame that handles it.
  pending_.push_back({Kind::Move, reference, true, pointerId, 0, {}, Now()});
}

void InputRouter::InjectCanvasPointerDown(glm::vec2 reference, std::int64_t pointerId) {
  pending_.push_back({Kind::Down, reference, true, pointerId, 0, {}, Now()});
}

void InputRouter::InjectCanvasPointerUp(glm::vec2 reference, std::int64_t pointerId) {
  pending_.push_back({Kind::Up, reference, true, pointerId, 0, {}, Now()});
}

bool InputRouter::InjectKey(std::string_view name, std::optional<double> time) {
  // SDL calls this key "Return", so "Enter" needs its own case.
  SDL_Keycode key = name == "Enter" ? SDLK_RETURN : SDL_GetKeyFromName(std::string(name).c_str());
  if (key == SDLK_UNKNOWN) return false;
  // A key that SDL knows but the router doesn't act on still returns true; it is just not queued.
  if (IsQueuedKey(key, false)) pending_.push_back({.kind = Kind::Key, .key = key, .time = time.value_or(Now())});
  return true;
}

void InputRouter::InjectText(std::string_view utf8) {
  pending_.push_back({.kind = Kind::Text, .text = std::string(utf8), .time = Now()});
}

// Keeps the raw SDL tick, so that MomentOf can place the event against the clock of the frame that
// drains it.
void InputRouter::QueueSdl(Pending pending, std::uint32_t ticks) {
  pending.fromSdl = true;
  pending.ticks = ticks;
  pending_.push_back(std::move(pending));
}

// Turns an SDL tick into game time by taking the event's scaled age off the frame's time. An event
// 10 ms old at timeScale 0.5 lies 0.005 s back. With a deltaTime of 0.016, one 40 ms old at scale
// 1 is clamped to 0.016, the start of the frame. The signed cast keeps the difference right when
// the tick counter wraps, and makes an event newer than ticksNow a negative age, which clamps to
// zero.
double InputRouter::MomentOf(const Pending& p, const Engine& engine, std::uint32_t ticksNow) {
  const Time& clock = engine.time();
  if (!p.fromSdl) return p.time;
  // SDL stamps events on its own millisecond clock; this frame's time is now on it.
  const double age = static_cast<double>(static_cast<std::int32_t>(ticksNow - p.ticks)) / 1000.0 * clock.timeScale;
  return clock.time - std::clamp(age, 0.0, static_cast<double>(clock.deltaTime));
}

InputField* InputRouter::focusedField() const { return focus_.alive.expired() ? nullptr : focus_.field; }

bool InputRouter::hasScreen() const { return window_ && !window_->headless(); }

void InputRouter::SetFocusedField(InputField* field) {
  // Read before focus_ changes, since the test below compares the old state with the new.
  const bool wasEditing = focusedField();
  focus_ = field ? Focus{field, field->lifetimeToken()} : Focus{};
  // Moving the focus straight from one field to another leaves text input on; only gaining the
  // first focus or losing the last one switches it.
  if (!hasScreen() || wasEditing == (field != nullptr)) return;
  if (field)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void InputRouter::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events; SDL's mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      QueueSdl({e.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up,
                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                false,
                kMouse},
               e.button.timestamp);
      break;
    case SDL_MOUSEMOTION:
      // Mouse moves count only while the left button is held, as there is no press to drag
      // otherwise.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return;
      QueueSdl({Kind::Move, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, false, kMouse},
               e.motion.timestamp);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      // SDL gives finger positions as fractions of the window, so they are scaled to pixels: 0.5
      // on a screen 800 wide is 400.
      QueueSdl({e.type == SDL_FINGERDOWN ? Kind::Down : e.type == SDL_FINGERUP ? Kind::Up : Kind::Move,
                glm::vec2(e.tfinger.x, e.tfinger.y) * screenSize(), false, e.tfinger.fingerId},
               e.tfinger.timestamp);
      break;
    case SDL_KEYDOWN: {
      const bool ctrl = e.key.keysym.mod & KMOD_CTRL;
      // Ctrl+V becomes the paste key here, so KeyDown has one case for both.
      const SDL_Keycode key = ctrl && e.key.keysym.sym == SDLK_v ? SDLK_PASTE : e.key.keysym.sym;
      if (IsQueuedKey(key, e.key.repeat)) QueueSdl({.kind = Kind::Key, .key = key}, e.key.timestamp);
      break;
    }
    case SDL_TEXTINPUT:
      // Text is stamped with the game time rather than the SDL tick; its place in the queue keeps
      // it in order with the keys around it.
      InjectText(e.text.text);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      // Queued as Press rather than as a key, so it goes to PressKey even while a field has the
      // focus.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) QueueSdl({.kind = Kind::Press}, e.cbutton.timestamp);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends button events only for opened controllers, so each stays open until it is
      // removed or the router ends.
      if (SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(controller);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // On removal `which` is an instance id, while on adding it was a device index, hence the
      // comparison through the joystick.
      std::erase_if(controllers_, [&](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
        SDL_GameControllerClose(c);
        return true;
      });
      break;
    default:
      break;
  }
}

void InputRouter::BeforeUpdate(Engine& engine) {
  // The queue is taken over first, so input injected by a handler during this pass waits for the
  // next call instead of changing the list being walked.
  auto pending = std::move(pending_);
  pending_.clear();
  // Input that arrived without the focus is dropped, not kept for later.
  if (!engine.hasFocus()) return;
  const glm::vec2 size = screenSize();
  const std::uint32_t ticksNow = hasScreen() ? SDL_GetTicks() : 0;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    const Pending& p = *it;
    const double moment = MomentOf(p, engine, ticksNow);
    // SDL moments are clamped to the frame's time or earlier, so this is for injected input with a
    // later time. At game time 2.0, a Down at 2.5 also holds back an Up queued behind it at 2.1,
    // because order matters more than the stamps.
    if (moment > engine.time().time) {
      // Still to come: it and everything after it wait, in order, ahead of what arrives meanwhile.
      pending_.insert(pending_.begin(), std::make_move_iterator(it), std::make_move_iterator(pending.end()));
      return;
    }
    PointerEvent event{p.canvasUnits ? Canvas::ReferenceToScreen(p.position, size) : p.position, p.pointerId, moment};
    switch (p.kind) {
      case Kind::Down:
        Down(engine, event);
        break;
      case Kind::Up:
        Up(engine, event);
        break;
      case Kind::Move:
        Move(event);
        break;
      case Kind::Key:
        KeyDown(engine, p.key, moment);
        break;
      case Kind::Press:
        PressKey(engine, moment);
        break;
      case Kind::Text:
        // Text that arrives while no field has the focus is dropped.
        if (InputField* field = focusedField()) field->TypeText(p.text);
        break;
    }
  }
}

Graphic* InputRouter::Raycast(Engine& engine, glm::vec2 screen) const {
  return TopHit(DrawOrder::Collect(engine.scenes(), screenSize()), screen);
}

std::optional<glm::vec2> InputRouter::ScreenPointOf(Engine& engine, const Node& node) const {
  std::optional<NodeFrame> frame = DrawOrder::FrameOf(node, engine.scenes(), screenSize());
  if (!frame) return std::nullopt;
  glm::vec2 centre = frame->rect.center();
  // A graphic may draw away from the centre of its node's rect, so its own bounds are preferred
  // when there is one.
  if (auto* graphic = node.GetComponent<Graphic>()) {
    Rect bounds;
    graphic->LocalBounds(bounds.min, bounds.max);
    centre = bounds.center();
  }
  return glm::vec2(frame->toScreen * glm::vec4(centre, 0.f, 1.f));
}

// Gives one entry per point, in the same order, null where no handler is hit. The draw list is
// collected once and shared, which is cheaper than a Raycast for each point.
std::vector<Node*> InputRouter::HandlersAt(Engine& engine, const std::vector<glm::vec2>& points) const {
  auto items = DrawOrder::Collect(engine.scenes(), screenSize());
  std::vector<Node*> handlers;
  handlers.reserve(points.size());
  for (glm::vec2 point : points) {
    Graphic* hit = TopHit(items, point);
    handlers.push_back(hit ? HandlerNode(hit->node()) : nullptr);
  }
  return handlers;
}

std::optional<Rect> InputRouter::ScreenRectOf(Engine& engine, const Node& node) const {
  std::optional<NodeFrame> frame = DrawOrder::FrameOf(node, engine.scenes(), screenSize());
  if (!frame) return std::nullopt;
  const Rect& r = frame->rect;
  // Starts inside out, so the first corner sets both min and max.
  Rect box{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
  // All four corners are needed because the node may be rotated: a unit square turned by 45
  // degrees spans about 1.41 each way, which min and max alone would miss.
  for (glm::vec2 corner : {r.min, r.max, glm::vec2(r.min.x, r.max.y), glm::vec2(r.max.x, r.min.y)}) {
    const glm::vec2 p(frame->toScreen * glm::vec4(corner, 0.f, 1.f));
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

void InputRouter::Down(Engine& engine, const PointerEvent& event) {
  // A second Down without an Up between them replaces the old press, whose handlers get no Up.
  presses_.erase(event.pointerId);
  Graphic* hit = Raycast(engine, event.position);
  InputField* field = focusedField();
  // A press on the field's node or on anything below it keeps the focus; any other press, even on
  // empty space, ends the edit before the new target hears of it.
  if (field && !(hit && IsWithin(hit->node(), field->node()))) field->Unfocus();
  // The two searches climb separately and may end at different nodes: a button inside a draggable
  // list gives the button as target and the list as dragNode.
  Node* target = hit ? HandlerNode(hit->node()) : nullptr;
  Node* drag = hit ? DragNode(hit->node()) : nullptr;
  // With no handler of either kind no press is recorded, so later Move and Up events of this
  // pointer do nothing.
  if (!target && !drag) return;
  Press press;
  if (target) press.target = target, press.alive = target->lifetimeToken();
  if (drag) press.dragNode = drag, press.dragAlive = drag->lifetimeToken();
  press.start = press.last = event.position;
  presses_[event.pointerId] = press;
  if (target) ForEachHandler(*target, [&](IPointerHandler& h) { h.OnPointerDown(event); });
}

void InputRouter::Move(const PointerEvent& event) {
  auto it = presses_.find(event.pointerId);
  if (it == presses_.end() || !it->second.dragNode || it->second.dragAlive.expired()) return;
  Press& press = it->second;
  if (!press.dragging) {
    // A move of exactly the threshold is not yet a drag. The distance is measured from the start
    // of the press, so slow movement in small steps adds up.
    if (glm::length(event.position - press.start) <= kDragThreshold) return;
    press.dragging = true;
    // The drag starts where the press did, so no movement is lost to the threshold.
    DragEvent begin{press.start, {0.f, 0.f}, event.pointerId};
    ForEachDragHandler(*press.dragNode, [&](IDragHandler& h) { h.OnBeginDrag(begin); });
    press.last = press.start;
  }
  // On the move that starts the drag, the delta covers the whole way from the press: from x = 100
  // to x = 100 + d, past the threshold, OnBeginDrag gets 100 and OnDrag a delta of d.
  DragEvent drag{event.position, event.position - press.last, event.pointerId};
  press.last = event.position;
  // Checked again because OnBeginDrag may have destroyed the node.
  if (!press.dragAlive.expired()) ForEachDragHandler(*press.dragNode, [&](IDragHandler& h) { h.OnDrag(drag); });
}

// Ends a press in a fixed order: OnEndDrag, OnPointerUp, then OnPointerClick if there was no drag.
// The first two are sent wherever the pointer lifts.
void InputRouter::Up(Engine& engine, const PointerEvent& event) {
  auto it = presses_.find(event.pointerId);
  if (it == presses_.end()) return;
  // Copied and erased before any callback, so the press is over even if its nodes are gone, and
  // handlers can't invalidate what is read below.
  Press press = it->second;
  presses_.erase(it);
  if (press.dragging && !press.dragAlive.expired()) {
    DragEvent end{event.position, event.position - press.last, event.pointerId};
    ForEachDragHandler(*press.dragNode, [&](IDragHandler& h) { h.OnEndDrag(end); });
  }
  if (!press.target || press.alive.expired()) return;
  ForEachHandler(*press.target, [&](IPointerHandler& h) { h.OnPointerUp(event); });
  if (press.dragging) return;
  // The hit test runs after the OnPointerUp handlers, so it sees whatever they moved, hid or
  // disabled.
  Graphic* hit = Raycast(engine, event.position);
  // Handler nodes are compared, not graphics: pressing a button's label and lifting on its
  // background is still a click.
  if (hit && HandlerNode(hit->node()) == press.target)
    ForEachHandler(*press.target, [&](IPointerHandler& h) { h.OnPointerClick(event); });
}

void InputRouter::KeyDown(Engine& engine, std::int32_t key, double time) {
  InputField* field = focusedField();
  // Only without a focused field do keys press buttons and Escape raise onEscape; with one, Escape
  // just cancels the edit.
  if (!field) {
    if (IsPressKey(key)) PressKey(engine, time);
    if (key == SDLK_ESCAPE) onEscape.Invoke();
    return;
  }
  switch (key) {
    case SDLK_BACKSPACE:
      field->PressEditKey(InputField::EditKey::Backspace);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      field->PressEditKey(InputField::EditKey::Submit);
      break;
    case SDLK_ESCAPE:
      field->PressEditKey(InputField::EditKey::Cancel);
      break;
    case SDLK_PASTE:
      if (hasScreen()) {
        char* clipboard = SDL_GetClipboardText();
        if (clipboard) field->TypeText(clipboard);
        // SDL allocates the clipboard text, and the caller has to free it with SDL_free.
        SDL_free(clipboard);
      }
      break;
    default:  // Space: it comes as text
      break;
  }
}

// Presses the topmost button that accepts keys, going by draw order and not by any pointer
// position.
void InputRouter::PressKey(Engine& engine, double time) {
  auto items = DrawOrder::Collect(engine.scenes(), screenSize());
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->raycastable || !it->graphic->raycastTarget) continue;
    Node* target = HandlerNode(it->graphic->node());
    auto* button = target ? target->GetComponent<OnPressButton>() : nullptr;
    // Graphics without a suitable button are passed over rather than ending the search, unlike in
    // a pointer hit test.
    if (!button || !button->acceptsKeys || !button->interactable || !button->isActiveAndEnabled()) continue;
    // The centre of the graphic's rect stands in for a pointer position. The button is called
    // directly and no press is recorded, so neither Up nor Click follows.
    button->OnPointerDown({glm::vec2(it->frame.toScreen * glm::vec4(it->frame.rect.center(), 0.f, 1.f)), kKeyboard, time});
    return;
  }
}

}  // namespace SnapOpen::engine

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/input/Toggle.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/Window.h"

namespace SnapOpen::engine {
namespace {

// Records which handlers hear what, in order.
class Recorder : public Component, public IPointerHandler {
 public:
  // Borrowed, and dereferenced without a check in Note, so it must be set before the first event
  // reaches this node.
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEvent&) override { Note("down"); }
  void OnPointerUp(const PointerEvent&) override { Note("up"); }
  void OnPointerClick(const PointerEvent&) override { Note("click"); }

 private:
  // Entries carry the node's name, as in "high down", so targets within one test need different
  // names for the expected log to tell them apart.
  void Note(const char* what) { log->push_back(node().name() + " " + what); }
};

using Log = std::vector<std::string>;

// A 1080 × 1920 screen, so screen pixels and canvas units are one to one (y flipped
// about the centre); the camera shows 1000 pixels a world unit.
class InputRouterTest : public testing::Test {
 protected:
  Engine engine;
  // Members initialise in declaration order, so engine has to stay above the two references taken
  // from it.
  InputRouter& router = engine.AddService<InputRouter>();
  Scene& scene = engine.scenes().CreateScene("input");
  Log log;

  void SetUp() override {
    router.SetScreenSize({1080.f, 1920.f});
    // The size is half the visible height: 1920 / (2 × 0.96) gives the 1000 pixels a unit.
    scene.CreateNode("Camera").AddComponent<Camera>().orthographicSize = 0.96f;
  }

  Canvas& MakeCanvas(const char* name, int sortOrder = 0) {
    auto& canvas = scene.CreateNode(name).AddComponent<Canvas>();
    canvas.sortOrder = sortOrder;
    return canvas;
  }
  // A 200 × 200 target centred at `centre` (canvas units from the canvas centre).
  Node& Target(Node& parent, const char* name, glm::vec2 centre = {0.f, 0.f}) {
    Node& node = parent.CreateChild(name);
    node.rect.anchoredPosition = centre;
    node.rect.sizeDelta = {200.f, 200.f};
    // A target needs both components: the Image is what a press can hit, the Recorder is what
    // hears it.
    node.AddComponent<Image>().raycastTarget = true;
    node.AddComponent<Recorder>().log = &log;
    return node;
  }
  // A press and release at a canvas point, each dispatched on its own frame.
  void Tap(glm::vec2 down, glm::vec2 up) {
    // Stepping between the two phases means the release is dispatched after the press has been
    // fully handled.
    router.InjectPointerDown(ToScreen(down));
    engine.Step(1.f / 60.f);
    router.InjectPointerUp(ToScreen(up));
    engine.Step(1.f / 60.f);
  }
  void Tap(glm::vec2 at = {0.f, 0.f}) { Tap(at, at); }
  // Valid only for the 1080 × 1920 screen chosen in SetUp. Canvas point (200, 100) becomes pixel
  // (740, 860).
  static glm::vec2 ToScreen(glm::vec2 canvas) { return {540.f + canvas.x, 960.f - canvas.y}; }
};

TEST_F(InputRouterTest, TheTopMostTargetTakesThePress) {
  Canvas& low = MakeCanvas("Low", 0);
  Canvas& high = MakeCanvas("High", 1);
  // Created before both low targets, so creation order alone would give the press to "low.second";
  // the canvas's sortOrder has to outrank it.
  Target(high.node(), "high");
  Target(low.node(), "low.first");
  Target(low.node(), "low.second");  // drawn later than its sibling, but under the higher canvas
  Tap();
  EXPECT_EQ(log, (Log{"high down", "high up", "high click"}));

  log.clear();
  // With its canvas disabled, "high" can no longer be hit, and the later of the two low siblings
  // wins.
  high.SetEnabled(false);
  Tap();
  EXPECT_EQ(log, (Log{"low.second down", "low.second up", "low.second click"}));
}

TEST_F(InputRouterTest, WorldTargetsSitUnderEveryCanvas) {
  Node& lock = scene.CreateNode("Lock");
  auto& shape = lock.AddComponent<ShapeRenderer>();
  shape.shape = ShapeRenderer::Circle{0.3f};  // 300 pixels in radius, mid-screen
  shape.raycastTarget = true;
  lock.AddComponent<Recorder>().log = &log;
  Canvas& canvas = MakeCanvas("Canvas");
  Target(canvas.node(), "button", {200.f, 0.f});

  // The button spans x from 100 to 300 and the point lies 200 pixels from the circle's centre, so
  // both are hit and the canvas wins.
  Tap({200.f, 0.f});  // where both overlap
  Tap({-200.f, 0.f});
  // The distance is √(290² + 290²), about 410 pixels against a radius of 300, so this tap adds
  // nothing to the log.
  Tap({-290.f, 290.f});  // inside the circle's bounding box, outside the circle
  EXPECT_EQ(log, (Log{"button down", "button up", "button click", "Lock down", "Lock up", "Lock click"}));

  log.clear();
  // Seen at 80° the half-width shrinks to 300 × cos 80°, about 52 pixels: a tap at -200 now misses
  // while one at -20 still hits.
  lock.localEulerAngles = {0.f, 80.f, 0.f};  // turned nearly edge-on: only a sliver is left
  Tap({-200.f, 0.f});
  Tap({-20.f, 0.f});
  EXPECT_EQ(log, (Log{"Lock down", "Lock up", "Lock click"}));
}

TEST_F(InputRouterTest, GroupsThatAreNotInteractableLetPressesThrough) {
  struct Case {
    const char* name;
    bool interactable;
    bool blocksRaycasts;
    const char* hears;
  };
  // Either flag being false takes "front" out of the hit test altogether; the press is not
  // swallowed but goes on to the sibling beneath.
  const Case cases[] = {
      {"interactable", true, true, "front"},
      {"not interactable", false, true, "back"},
      {"not blocking", true, false, "back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;  // each case in a scene of its own
    auto& freshRouter = fresh.AddService<InputRouter>();
    freshRouter.SetScreenSize({1080.f, 1920.f});
    Scene& s = fresh.scenes().CreateScene(c.name);
    Node& canvas = s.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    Log heard;
    // Both targets cover the same square, and "front" is created second so that it lies on top.
    for (const char* name : {"back", "front"}) {
      Node& target = canvas.CreateChild(name);
      target.rect.sizeDelta = {200.f, 200.f};
      target.AddComponent<Image>().raycastTarget = true;
      target.AddComponent<Recorder>().log = &heard;
    }
    Node& panel = *canvas.Find("front");
    auto& group = panel.AddComponent<CanvasGroup>();
    group.interactable = c.interactable;
    group.blocksRaycasts = c.blocksRaycasts;
    // The middle of the screen in pixels. No release follows, so a single "down" is the whole
    // expected log.
    freshRouter.InjectPointerDown({540.f, 960.f});
    fresh.Step(1.f / 60.f);
    EXPECT_EQ(heard, (Log{std::string(c.hears) + " down"}));
  }
}

TEST_F(InputRouterTest, AButtonClicksOnlyWhenPressedAndReleasedOnIt) {
  Canvas& canvas = MakeCanvas("Canvas");
  Node& node = canvas.node().CreateChild("Play");
  node.rect.sizeDelta = {200.f, 200.f};
  node.AddComponent<Image>().raycastTarget = true;
  auto& button = node.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  router.InjectPointerDown(ToScreen({0.f, 0.f}));
  engine.Step(1.f / 60.f);
  EXPECT_TRUE(button.isPressed());
  EXPECT_EQ(clicks, 0);
  // Still inside the button, which reaches 100 units each way: the release may differ from the
  // press point as long as both land on it.
  router.InjectPointerUp(ToScreen({50.f, 50.f}));
  engine.Step(1.f / 60.f);
  EXPECT_FALSE(button.isPressed());
  EXPECT_EQ(clicks, 1);

  Tap({0.f, 0.f}, {500.f, 0.f});  // dragged off before lifting
  Tap({500.f, 0.f}, {0.f, 0.f});  // lifted on it, pressed elsewhere
  EXPECT_EQ(clicks, 1);

  // The image remains a raycast target, so it is the button itself that must refuse the click.
  button.interactable = false;
  Tap();
  EXPECT_EQ(clicks, 1);
  button.interactable = true;
  router.InjectPointerDown(ToScreen({0.f, 0.f}));  // down and up in one frame still click
  router.InjectPointerUp(ToScreen({0.f, 0.f}));
  engine.Step(1.f / 60.f);
  EXPECT_EQ(clicks, 2);
}

TEST_F(InputRouterTest, PressesBubbleToTheNearestHandler) {
  Canvas& canvas = MakeCanvas("Canvas");
  Node& card = Target(canvas.node(), "card");
  Node& icon = card.CreateChild("icon");  // a graphic with no handler of its own
  icon.rect.sizeDelta = {50.f, 50.f};
  icon.AddComponent<Image>().raycastTarget = true;
  Node& decoration = icon.CreateChild("decoration");  // not a raycast target: ignored
  // It reaches 500 units each way and so covers both taps. Were it hit, the second tap would
  // bubble through the icon to the card and log a second set of entries.
  decoration.rect.sizeDelta = {1000.f, 1000.f};
  decoration.AddComponent<Image>();
  // The icon is the topmost hit here, but having no handler it passes the event up to its parent,
  // the card.
  Tap();
  Tap({400.f, 0.f});  // only the decoration is there
  EXPECT_EQ(log, (Log{"card down", "card up", "card click"}));
}

TEST_F(InputRouterTest, OnPressButtonActsOnTheWayDownAndTakesKeysWhenAsked) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto makeButton = [&](const char* name, bool keys) -> OnPressButton& {
    Node& node = canvas.node().CreateChild(name);
    // Both buttons fill the canvas, so a pointer press anywhere goes to the one created last.
    node.rect.Fill();
    node.AddComponent<Image>().raycastTarget = true;
    auto& button = node.AddComponent<OnPressButton>();
    button.acceptsKeys = keys;
    // The listener outlives this call, so it copies the name pointer, which refers to a string
    // literal, and binds a reference to the fixture's log rather than to a local.
    button.onPointerDown.AddListener([&log = log, name] { log.push_back(name); });
    return button;
  };
  OnPressButton& lock = makeButton("lock", true);
  OnPressButton& menu = makeButton("menu", false);  // on top, but deaf to keys

  router.InjectPointerDown(ToScreen({0.f, 0.f}));
  engine.Step(1.f / 60.f);
  // No release was injected: the press alone fires the listener.
  EXPECT_EQ(log, (Log{"menu"}));

  EXPECT_TRUE(router.InjectKey("Space"));
  EXPECT_TRUE(router.InjectKey("Enter"));
  // The result tells whether the key name is known, not whether a button reacted: Escape returns
  // true yet adds no log entry.
  EXPECT_TRUE(router.InjectKey("Escape"));  // a key, but not one that presses
  EXPECT_FALSE(router.InjectKey("NoSuchKey"));
  engine.Step(1.f / 60.f);
  // Space and Enter each press "lock" once, although "menu" covers it: keys go by acceptsKeys, not
  // by what lies on top.
  EXPECT_EQ(log, (Log{"menu", "lock", "lock"}));

  // The roles swap: "lock" still accepts keys but is not interactable, so Return reaches only
  // "menu".
  lock.interactable = false;
  menu.acceptsKeys = true;
  router.InjectKey("Return");
  engine.Step(1.f / 60.f);
  EXPECT_EQ(log, (Log{"menu", "lock", "lock", "menu"}));
}

// A press carries its moment; one stamped for later waits for the frame that reaches
// it, and what was queued behind it waits too, so the order stays as pressed.
TEST_F(InputRouterTest, PressesCarryTheirMomentAndOnesStillToComeWaitInOrder) {
  Canvas& canvas = MakeCanvas("Canvas");
  Node& node = canvas.node().CreateChild("lock");
  node.rect.Fill();
  node.AddComponent<Image>().raycastTarget = true;
  auto& button = node.AddComponent<OnPressButton>();
  button.acceptsKeys = true;
  std::vector<double> moments;
  button.onPointerDown.AddListener([&] { moments.push_back(button.pressTime); });
  engine.Step(1.f / 60.f);

  const double frameTime = engine.time().time;
  router.InjectPointerDown(ToScreen({0.f, 0.f}));  // now: the last frame's time
  router.InjectKey("Space", frameTime + 0.04);
  router.InjectKey("Enter");  // after the timed one, so behind it
  engine.Step(1.f / 60.f);
  EXPECT_EQ(moments, (std::vector<double>{frameTime}));
  engine.Step(1.f / 60.f);  // 0.033 s on: not yet
  EXPECT_EQ(moments.size(), 1u);
  engine.Step(1.f / 60.f);
  ASSERT_EQ(moments.size(), 3u);
  EXPECT_DOUBLE_EQ(moments[1], frameTime + 0.04);
  EXPECT_DOUBLE_EQ(moments[2], frameTime);
}

TEST_F(InputRouterTest, ATogglesFlipsOnClickAndReports) {
  Canvas& canvas = MakeCanvas("Canvas");
  Node& node = canvas.node().CreateChild("Sound");
  node.rect.sizeDelta = {200.f, 200.f};
  node.AddComponent<Image>().raycastTarget = true;
  auto& check = node.CreateChild("Check").AddComponent<Image>();
  auto& toggle = node.AddComponent<Toggle>();
  toggle.graphic = &check;
  std::vector<bool> changes;
  toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  // The graphic was assigned after the toggle had been added, so a frame runs before the check
  // mark's state is read.
  engine.Step(1.f / 60.f);
  EXPECT_FALSE(check.enabled());  // off, so the check mark is hidden from the start

  Tap();
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(check.enabled());
  toggle.SetIsOn(true);  // no change, no report
  toggle.SetIsOnWithoutNotify(false);
  Tap();
  // Two trues with no false between them: the first tap reports on, the silent reset to off
  // reports nothing, and the second tap turns it on again.
  EXPECT_EQ(changes, (std::vector<bool>{true, true}));
}

// Landscape: the canvas reaches the window's edges, while canvas units as on a
// 1080 × 1920 screenshot still address the portrait column in the middle.
TEST_F(InputRouterTest, CanvasEdgesAreTheWindowsAndCanvasUnitsTheColumn) {
  router.SetScreenSize({1920.f, 1080.f});  // the column is 607.5 pixels wide in the middle
  Canvas& canvas = MakeCanvas("Canvas");
  Node& corner = Target(canvas.node(), "corner");
  corner.rect.anchorMin = corner.rect.anchorMax = corner.rect.pivot = {0.f, 1.f};  // top left
  Target(canvas.node(), "middle");
  auto point = router.ScreenPointOf(engine, corner);
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->x, 56.25f, 1e-3f);  // 100 units at 0.5625 from the window's edge
  EXPECT_NEAR(point->y, 56.25f, 1e-3f);
  EXPECT_EQ(router.Raycast(engine, {10.f, 10.f}), corner.GetComponent<Image>());
  router.InjectCanvasPointerDown({540.f, 960.f});
  router.InjectCanvasPointerUp({540.f, 960.f});
  engine.Step(1.f / 60.f);
  EXPECT_EQ(log, (Log{"middle down", "middle up", "middle click"}));
}

TEST_F(InputRouterTest, PressesAreDroppedInTheBackground) {
  Canvas& canvas = MakeCanvas("Canvas");
  Target(canvas.node(), "target");
  engine.SetFocus(false);
  Tap();
  engine.SetFocus(true);
  // Stepping once more with focus back shows that the presses were discarded, not held until the
  // engine returned to the foreground.
  engine.Step(1.f / 60.f);
  EXPECT_TRUE(log.empty());
}

TEST_F(InputRouterTest, ReadsMouseTouchAndKeysFromTheWindow) {
  // The same 9:16 shape as the canvas, so there are no bars and the full-size target covers the
  // whole window.
  Window window({.width = 108, .height = 192, .headless = true});
  Engine engine2;
  auto& fromWindow = engine2.AddService<InputRouter>(&window);
  Scene& s = engine2.scenes().CreateScene("window");
  Node& canvas = s.CreateNode("Canvas");
  canvas.AddComponent<Canvas>();
  Node& target = canvas.CreateChild("target");
  target.rect.Fill();
  target.AddComponent<Image>().raycastTarget = true;
  auto& button = target.AddComponent<OnPressButton>();
  button.acceptsKeys = true;
  int presses = 0;
  button.onPointerDown.AddListener([&] { ++presses; });
  EXPECT_EQ(fromWindow.screenSize(), glm::vec2(108.f, 192.f));

  auto send = [&](SDL_Event e) { window.HandleEvent(e, engine2); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 50;
  e.button.y = 50;
  send(e);
  e.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch: ignored
  send(e);
  SDL_Event finger{};
  // SDL gives finger positions as fractions of the window, unlike the mouse's pixels, so 0.5 is
  // pixel (54, 96).
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  finger.tfinger.fingerId = 3;
  send(finger);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  send(key);
  key.key.repeat = 1;  // held: no repeats
  send(key);
  engine2.Step(1.f / 60.f);
  // Mouse, finger and space count once each, even though all the events were sent before one step;
  // the touch's mouse copy and the key repeat add nothing.
  EXPECT_EQ(presses, 3);
}

}  // namespace
}  // namespace SnapOpen::engine

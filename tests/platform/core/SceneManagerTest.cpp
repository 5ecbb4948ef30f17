/*
 * Checks that scenes are loaded and unloaded between frames and in a fixed order. A request only
 * returns an operation; a later engine step carries it out, running the registered builder for a
 * load or tearing the scene down for an unload. The components write their lifecycle calls to a
 * shared log, which the tests empty with Take before the part they want to compare.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/EngineFixture.h"

namespace SnapOpen::engine {
namespace {

using testing::Log;
using testing::Probe;

// Engine with two registered scenes, "Menu" (0) and "Game" (1), each one node with a probe.
class SceneManagerTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;
  // Declared before the engine, and so destroyed after it, because components keep a reference to
  // this log.
  Log log;
  Engine engine;
  SceneManager& scenes = engine.scenes();

  void SetUp() override {
    for (int index : {0, 1}) {
      std::string name = index == 0 ? "Menu" : "Game";
      // The name is captured by value, since the builder runs long after this loop's variable is
      // gone.
      scenes.Register(index, name, [this, name](Scene& scene) {
        Node& root = scene.CreateNode(name + " Root");
        root.AddComponent<Probe>(name, log);
        root.CreateChild("Hidden " + name).SetActive(false);
      });
    }
  }
  Log Take() { return std::exchange(log, {}); }
};

TEST_F(SceneManagerTest, LoadFinishesOnALaterFrame) {
  auto op = scenes.LoadSceneAsync(0);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(scenes.sceneCount(), 0u);
  engine.Step(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.f);
  ASSERT_NE(scenes.GetActiveScene(), nullptr);
  EXPECT_EQ(scenes.GetActiveScene()->name(), "Menu");
  EXPECT_EQ(Take(), (Log{"Menu.Awake", "Menu.OnEnable"}));

  // Asked for during a frame, it is done in the next one, not later in the same.
  std::shared_ptr<AsyncOperation> load;
  long doneAt = -1;
  Probe& menu = *scenes.FindNode("Menu Root")->GetComponent<Probe>();
  menu.onUpdate = [&](float) {
    // Update runs every frame; without this guard each one would ask for another additive load.
    if (load) return;
    load = scenes.LoadSceneAsync(1, LoadSceneMode::Additive);
    load->completed.AddListener([&] { doneAt = engine.time().frameCount; });
  };
  engine.Step(kFrame);
  EXPECT_FALSE(load->isDone);
  engine.Step(kFrame);
  EXPECT_TRUE(load->isDone);
  // The first step is frame 0, the request is made in frame 1, and the load completes in frame 2.
  EXPECT_EQ(doneAt, 2);
}

TEST_F(SceneManagerTest, AdditiveScenesAreSearchedTogether) {
  scenes.LoadSceneAsync(0);
  // Both requests are finished by the one step below, and the scene loaded first stays active.
  scenes.LoadSceneAsync(1, LoadSceneMode::Additive);
  engine.Step(kFrame);
  ASSERT_EQ(scenes.sceneCount(), 2u);
  EXPECT_EQ(scenes.GetActiveScene()->name(), "Menu");
  Node* game = scenes.FindNode("Game Root");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(&game->scene(), scenes.GetSceneByBuildIndex(1));
  EXPECT_EQ(scenes.FindNode("Hidden Game"), nullptr);  // inactive nodes are not found
  EXPECT_EQ(scenes.FindNode("Nowhere"), nullptr);
  EXPECT_TRUE(scenes.SetActiveScene(*scenes.GetSceneByBuildIndex(1)));
  EXPECT_EQ(scenes.GetActiveScene()->name(), "Game");

  // An unregistered index fails at the call itself, not in a later frame.
  EXPECT_THROW(scenes.LoadSceneAsync(7), std::out_of_range);
}

TEST_F(SceneManagerTest, UnloadTearsTheSceneDown) {
  scenes.LoadSceneAsync(0);
  scenes.LoadSceneAsync(1, LoadSceneMode::Additive);
  engine.Step(kFrame);
  Probe& game = *scenes.FindNode("Game Root")->GetComponent<Probe>();
  game.Invoke("Later", 5.f, [] { FAIL() << "called after unload"; });
  // The lambda object dies at the end of this statement. It captures nothing, so the routine can
  // outlive it.
  game.StartRoutine([]() -> Routine { co_await WaitForSeconds(5.f); }());
  // Makes Game the active scene, so that unloading it must hand that role back to Menu.
  scenes.SetActiveScene(*scenes.GetSceneByBuildIndex(1));
  engine.Step(kFrame);
  Take();

  auto op = scenes.UnloadSceneAsync(1);
  EXPECT_FALSE(op->isDone);
  engine.Step(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(Take(), (Log{"Game.OnDisable", "Game.OnDestroy"}));
  EXPECT_EQ(scenes.sceneCount(), 1u);
  EXPECT_EQ(scenes.FindNode("Game Root"), nullptr);
  EXPECT_EQ(scenes.GetActiveScene()->name(), "Menu");
  EXPECT_EQ(engine.routines().count(), 0u);
  EXPECT_EQ(engine.delayedCalls().count(), 0u);
  // Runs past the 5 s at which the delayed call was due; had it survived the unload, its FAIL
  // would fire here.
  engine.Advance(6.f);

  // A single load replaces whatever is loaded.
  scenes.LoadSceneAsync(1);
  engine.Step(kFrame);
  // The old scene is torn down completely before the new one wakes.
  EXPECT_EQ(Take(), (Log{"Menu.OnDisable", "Menu.OnDestroy", "Game.Awake", "Game.OnEnable"}));
  EXPECT_EQ(scenes.sceneCount(), 1u);
  EXPECT_EQ(scenes.GetActiveScene()->name(), "Game");
}

// A component that reads in Awake what its scene's builder wires after adding it.
class Wired : public Component {
 public:
  explicit Wired(Log& log) : log_(log) {}
  Node* target = nullptr;
  void Awake() override { log_.push_back(target ? "Awake sees " + target->name() : "Awake sees nothing"); }
  void OnEnable() override { log_.push_back("OnEnable"); }

 private:
  Log& log_;
};

TEST_F(SceneManagerTest, BuiltComponentsWakeOnceTheSceneIsWired) {
  scenes.Register(2, "Wiring", [this](Scene& scene) {
    Node& node = scene.CreateNode("holder");
    auto& wired = node.AddComponent<Wired>(log);
    wired.SetEnabled(false);  // toggling before Awake must not enable it early
    wired.SetEnabled(true);
    node.SetActive(false);
    node.SetActive(true);
    // Wired last, after the component was added and toggled. Awake sees the target only because
    // waking waits until the whole builder has returned.
    wired.target = &scene.CreateNode("target");
  });
  scenes.LoadSceneAsync(2);
  engine.Step(kFrame);
  EXPECT_EQ(Take(), (Log{"Awake sees target", "OnEnable"}));
}

}  // namespace
}  // namespace SnapOpen::engine

/*
 * Pins when a component's hooks run: on adding, enabling, first update, deactivation and
 * destruction. Probes write each hook to the fixture's log, and Take returns and clears it, so
 * each check sees only what happened since the one before. Hooks that answer a direct call, such
 * as OnEnable, are logged without a Step; Start, Update and OnDestroy need a frame to run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/EngineFixture.h"

namespace SnapOpen::engine {
namespace {

using testing::EngineTest;
using testing::Log;
using testing::Probe;

TEST_F(EngineTest, LifecycleRunsInOrderAndStartPrecedesTheFirstUpdate) {
  Probe& p = AddProbe("p");
  EXPECT_EQ(Take(), (Log{"p.Awake", "p.OnEnable"}));
  engine.Step(kFrame);
  EXPECT_EQ(Take(), (Log{"p.Start", "p.Update"}));
  engine.Step(kFrame);
  EXPECT_EQ(p.updates, 2);
  // Empty although the probe was updated, since it logs only its first update.
  EXPECT_TRUE(Take().empty());

  p.SetEnabled(false);
  engine.Step(kFrame);
  EXPECT_EQ(p.updates, 2);
  p.SetEnabled(true);
  EXPECT_EQ(Take(), (Log{"p.OnDisable", "p.OnEnable"}));

  // Counted in a local variable because p itself is gone after the Step, so p.updates could no
  // longer be read.
  int updates = 0;
  p.onUpdate = [&](float) { ++updates; };
  p.node().Destroy();
  engine.Step(kFrame);
  EXPECT_EQ(Take(), (Log{"p.OnDisable", "p.OnDestroy"}));
  EXPECT_EQ(updates, 0);  // not updated in the frame it was destroyed
}

TEST_F(EngineTest, ComponentAddedDuringAFrameStartsOnTheNext) {
  Probe& first = AddProbe("first");
  Probe* second = nullptr;
  first.onUpdate = [&](float) {
    if (!second) second = &AddProbe(first.node(), "second");
  };
  engine.Step(kFrame);
  // Awake and OnEnable of the new component run inside the first one's update; its Start is left
  // for the next frame.
  EXPECT_EQ(Take(), (Log{"first.Awake", "first.OnEnable", "first.Start", "first.Update", "second.Awake",
                         "second.OnEnable"}));
  engine.Step(kFrame);
  EXPECT_EQ(Take(), (Log{"second.Start", "second.Update"}));
}

TEST_F(EngineTest, StartWaitsUntilTheComponentIsFirstLive) {
  Node& node = scene.CreateNode("n");
  node.SetActive(false);
  Probe& hidden = AddProbe(node, "hidden");
  Probe& off = AddProbe(scene.CreateNode("m"), "off");
  off.SetEnabled(false);
  engine.Step(kFrame);
  // A component on an inactive node gets Awake but no OnEnable. The one on an active node is
  // enabled on adding, so switching it off logs the pair. Neither has started.
  EXPECT_EQ(Take(), (Log{"hidden.Awake", "off.Awake", "off.OnEnable", "off.OnDisable"}));

  node.SetActive(true);
  off.SetEnabled(true);
  engine.Step(kFrame);
  // Every pending Start runs before the first Update of the frame.
  EXPECT_EQ(Take(), (Log{"hidden.OnEnable", "off.OnEnable", "hidden.Start", "off.Start", "hidden.Update",
                         "off.Update"}));
  EXPECT_EQ(hidden.updates, 1);
}

TEST_F(EngineTest, DeactivatingAParentDisablesItsSubtree) {
  Node& parent = scene.CreateNode("parent");
  Node& child = parent.CreateChild("child");
  Node& grandchild = child.CreateChild("grandchild");
  Node& hiddenChild = parent.CreateChild("hiddenChild");
  hiddenChild.SetActive(false);
  Probe& c = AddProbe(child, "c");
  Probe& g = AddProbe(grandchild, "g");
  AddProbe(hiddenChild, "h");
  engine.Step(kFrame);
  Take();

  parent.SetActive(false);
  EXPECT_EQ(Take(), (Log{"c.OnDisable", "g.OnDisable"}));
  EXPECT_FALSE(grandchild.activeInHierarchy());
  // Deactivating the parent leaves each node's own flag alone, which is what lets reactivation
  // bring back the child and grandchild but not hiddenChild.
  EXPECT_TRUE(grandchild.activeSelf());
  engine.Advance(0.5f);
  EXPECT_EQ(c.updates, 1);
  EXPECT_EQ(g.updates, 1);

  parent.SetActive(true);
  EXPECT_EQ(Take(), (Log{"c.OnEnable", "g.OnEnable"}));  // the hidden child stays off
  engine.Step(kFrame);
  EXPECT_EQ(g.updates, 2);
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheSubtree) {
  Node& parent = scene.CreateNode("parent");
  Node& child = parent.CreateChild("child");
  AddProbe(parent, "p");
  AddProbe(child, "c");
  AddProbe("other").onUpdate = [&](float) {
    // The count reads 1 during the second Step, so the components have started by the time they
    // are destroyed.
    if (engine.time().frameCount != 1) return;
    parent.Destroy();  // the child's components stop at once too
    log.push_back("destroyed");
    // Both calls repeat a destruction already pending, and must not lead to a second OnDisable or
    // OnDestroy.
    child.Destroy();
    parent.Destroy();
    // Still there, whole, until the end of the frame.
    EXPECT_EQ(scene.Find("parent"), &parent);
    EXPECT_EQ(parent.childCount(), 1u);
    EXPECT_TRUE(parent.destroyPending());
  };
  engine.Step(kFrame);
  Take();
  engine.Step(kFrame);
  // Children go first; each component is torn down once.
  EXPECT_EQ(Take(), (Log{"p.OnDisable", "c.OnDisable", "destroyed", "c.OnDestroy", "p.OnDestroy"}));
  EXPECT_EQ(scene.Find("parent"), nullptr);
  EXPECT_EQ(scene.Find("child"), nullptr);
  // Only the node of "other" is left.
  EXPECT_EQ(scene.rootCount(), 1u);
}

// Hooks that add nodes and components change the very collections being torn down, so teardown
// must cope with them growing under it.
TEST_F(EngineTest, TeardownHooksMayChangeTheScene) {
  Node& node = scene.CreateNode("doomed");
  Probe& p = AddProbe(node, "p");
  Probe& q = AddProbe(node, "q");
  p.onDestroy = [&] {
    AddProbe(node, "late");        // a component added while its node is torn down
    node.CreateChild("orphan");    // and a child
    scene.CreateNode("survivor");  // and a new root
  };
  // Runs inside node.Destroy() below, whereas p's hook waits for the Step.
  q.onDisable = [&] { scene.CreateNode("another"); };
  node.Destroy();
  engine.Step(kFrame);
  Log got = Take();
  // Even a component added during teardown must get its own OnDestroy. The log is searched, not
  // compared whole, so the order of the other entries stays open.
  EXPECT_NE(std::find(got.begin(), got.end(), "late.OnDestroy"), got.end());
  EXPECT_NE(scene.Find("survivor"), nullptr);
  EXPECT_EQ(scene.Find("doomed"), nullptr);

  // The same when the fixture's engine unloads the scene at the end of the test.
  Probe& r = AddProbe("r");
  // This runs after the test body has returned, so it may use members of the fixture but no local
  // variable of the test.
  r.onDestroy = [&] {
    for (int i = 0; i < 20; ++i) scene.CreateNode("late root");
  };
}

}  // namespace
}  // namespace SnapOpen::engine

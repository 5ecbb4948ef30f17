// A tween never outlives what it animates: these run under AddressSanitizer, which would
// report any write to a destroyed node, component or material.
#include <gtest/gtest.h>

#include <memory>

#include "TweenFixture.h"
#include "platform/render/Graphic.h"

namespace SnapOpen::engine {
namespace {

// The least a Graphic needs to be a target for Fade: it draws nothing and its bounds are empty.
struct Swatch : Graphic {
  void Draw(DrawContext&) override {}
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override { min = max = glm::vec2(0.f); }
};

class Lifetime : public TweenFixture {
 protected:
  int callbacks = 0;
  std::function<void()> Count() {
    return [this] { ++callbacks; };
  }
  // A tween with every callback counted, and one of its updates counted too.
  Tween Watched(Tween t) {
    return t.OnComplete(Count()).OnKill(Count()).OnStart(Count());
  }
};

TEST_F(Lifetime, ANodeDestroyedMidFlightEndsItsTweensSilently) {
  Node& doomed = scene.CreateNode("doomed");
  Node& child = doomed.CreateChild("child");
  Tween move = Tweens::LocalMoveX(doomed, 10.f, 1.f);
  Tween punch = Tweens::PunchScale(child, glm::vec3(1.f), 1.f);
  Tween paused = Tweens::Rotate(child, {0.f, 0.f, 90.f}, 1.f);
  engine.Step(0.5f);
  paused.Pause();
  // The callbacks are attached after the first step, when the tweens are already under way, so a
  // start is not counted and any count would come from the ending.
  Watched(move);
  Watched(punch);
  Watched(paused);
  doomed.Destroy();
  engine.Step(0.1f);  // destroyed at the end of this frame
  engine.Step(0.1f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(punch.IsActive());
  EXPECT_FALSE(paused.IsActive());
  EXPECT_EQ(callbacks, 0);
  // The paused tween has to go as well, although no update would ever advance it to its end.
  EXPECT_EQ(manager.activeCount(), 0u);
  // The handles outlive the node; using them is still safe.
  move.Kill(true);
  punch.Complete();
  paused.Restart();
  paused.Goto(0.5f);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(Lifetime, ATweenInASequenceDiesWithItsNodeAndTheSequenceGoesOn) {
  Node& doomed = scene.CreateNode("doomed");
  int after = 0;
  Sequence s = Tweens::Sequence();
  // The two moves share the first second, the callback comes at 1 s, and the scale takes the
  // second after it.
  s.Append(Tweens::LocalMoveX(doomed, 10.f, 1.f).OnComplete(Count()));
  s.Join(Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear));
  s.AppendCallback([&] { ++after; });
  s.Append(Tweens::ScaleX(doomed, 2.f, 1.f).OnStart(Count()));
  engine.Step(0.5f);
  doomed.Destroy();
  // A step of zero length lets the pending destruction happen without moving the sequence; the
  // next step then runs far past its two seconds.
  engine.Step(0.f);
  engine.Step(10.f);
  EXPECT_EQ(node.localPosition.x, 10.f);
  // The surviving move still holds the first second, so the callback keeps its place and runs
  // exactly once. The scale never starts, because its node is gone.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(Lifetime, ASequenceTiedToANodeDiesWithIt) {
  Node& doomed = scene.CreateNode("doomed");
  Tween inner = Tweens::LocalMoveX(node, 10.f, 1.f);
  Sequence s = Tweens::Sequence();
  // SetTarget binds the whole sequence to doomed, even though the inner tween animates a node that
  // lives on.
  s.Append(inner).AppendCallback(Count()).SetTarget(doomed);
  s.OnComplete(Count()).OnKill(Count());
  engine.Step(0.5f);
  doomed.Destroy();
  engine.Step(0.f);
  engine.Step(10.f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(inner.IsActive());
  EXPECT_EQ(callbacks, 0);
  // The inner tween stops where it was; the surviving node does not jump to 10.
  EXPECT_LT(node.localPosition.x, 10.f);
}

TEST_F(Lifetime, ComponentsMaterialsAndLinks) {
  Node& doomed = scene.CreateNode("doomed");
  Swatch& swatch = doomed.AddComponent<Swatch>();
  auto material = std::make_shared<Material>();
  Tween fade = Watched(Tweens::Fade(swatch, 0.f, 1.f));
  Tween shade = Watched(Tweens::MaterialFloat(material, "_Alpha", 0.f, 1.f));
  float last = -1.f;
  // The setter is a plain lambda that names no node, so SetLink is what ties this tween to doomed.
  Tween linked = Watched(Tweens::Float(0.f, 1.f, 1.f, [&](float v) { last = v; }).SetLink(doomed));
  engine.Step(0.25f);
  const float seen = last;
  // The step above has fired the start callbacks; clearing the count leaves only what happens
  // after the destruction.
  callbacks = 0;
  // This drops the test's only reference. The tween can end only if it does not keep the material
  // alive itself.
  material.reset();
  doomed.Destroy();
  engine.Step(0.f);
  engine.Step(0.5f);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(shade.IsActive());
  EXPECT_FALSE(linked.IsActive());
  EXPECT_EQ(callbacks, 0);
  // Exact equality shows that the setter did not run again, not even with a final value.
  EXPECT_EQ(last, seen);
}

TEST_F(Lifetime, TweensOnAnUnloadedSceneAndAnEngineGoingAway) {
  // A separate engine, so the test can destroy it while the fixture's own lives on.
  auto engine2 = std::make_unique<Engine>();
  engine2->AddService<TweenManager>();
  Scene& other = engine2->scenes().CreateScene("other");
  Node& n = other.CreateNode("n");
  Tween t = Watched(Tweens::LocalMoveX(n, 10.f, 1.f));
  Sequence s = Tweens::Sequence();
  s.Append(Tweens::ScaleX(n, 2.f, 1.f)).AppendCallback(Count());
  engine2->Step(0.5f);
  callbacks = 0;
  engine2.reset();  // scenes first, then the tween manager
  EXPECT_FALSE(t.IsActive());
  // The handles outlive their manager. Kill and Complete, even when asked to finish the tween,
  // must then do nothing and call nothing.
  t.Kill(true);
  s.Complete(true);
  EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace SnapOpen::engine

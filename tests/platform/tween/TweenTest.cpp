/*
 * Checks the life of a single tween: delay, start, loops, completion and kill, as seen through its
 * handle while the clock is stepped by hand. The start value is read when the delay ends, and
 * elapsed time counts from there. A finished tween is killed unless auto-kill is off, but its
 * handle can still be asked about it. The later tests call back into the tween system while it is
 * advancing, where tweens are ended, restarted or created in the middle of a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TweenFixture.h"

namespace SnapOpen::engine {
namespace {

using TweenTest = TweenFixture;

// OutQuad at half time gives 1 - 0.5² = 0.75, so the value is 0.1 + 0.2 × 0.75 = 0.25. The end is
// compared exactly because start plus range could round to a neighbour of 0.3f.
TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
  float value = -1.f;
  Tween t = Tweens::Float(0.1f, 0.3f, 1.f, [&](float v) { value = v; });
  engine.Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0.1f + 0.2f * 0.75f);
  engine.Step(0.5f);
  EXPECT_EQ(value, 0.3f);
  // Complete and no longer active: the handle keeps the outcome after the automatic kill.
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(manager.activeCount(), 0u);
}

TEST_F(TweenTest, StartIsReadWhenTheDelayEnds) {
  Tween t = Tweens::LocalMoveX(node, 10.f, 1.f).SetDelay(0.5f).SetEase(Ease::Linear);
  engine.Step(0.25f);
  node.localPosition.x = 2.f;  // moved by someone else while the tween waits
  engine.Step(0.25f);
  EXPECT_EQ(node.localPosition.x, 2.f);
  // The delay is not part of the elapsed time, nor of the duration below.
  EXPECT_EQ(t.Elapsed(), 0.f);
  engine.Step(0.5f);
  // Half-way from 2 to 10. Reading the start at creation would give 5.
  EXPECT_FLOAT_EQ(node.localPosition.x, 6.f);
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(t.Duration(), 1.f);
}

// With no length, the target is set in the frame in which the delay ends. An endless loop of no
// length could never use up its time, so it has to end after one pass.
TEST_F(TweenTest, NoDurationJumpsWhenTheDelayEnds) {
  int completed = 0;
  Tweens::LocalMoveZ(node, -25.f, 0.f).SetDelay(0.5f).OnComplete([&] { ++completed; });
  Tweens::LocalMoveY(node, 4.f, 0.f).SetLoops(-1);  // plays once: no length to repeat
  engine.Step(0.25f);
  EXPECT_EQ(node.localPosition, glm::vec3(0.f, 4.f, 0.f));
  engine.Step(0.25f);
  EXPECT_EQ(node.localPosition.z, -25.f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(manager.activeCount(), 0u);
}

// Two independent tweens meet at 0.5 s on the same property. The first is made first and writes 4
// before the second reads its start in the same frame; in the other order the second would set out
// from a stale value.
TEST_F(TweenTest, ChainedDelaysStartFromWhereThePreviousLeft) {
  Tweens::LocalMoveX(node, 4.f, 0.5f);
  Tweens::LocalMoveX(node, 1.f, 0.5f).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
  engine.Step(0.5f);
  EXPECT_EQ(node.localPosition.x, 4.f);
  engine.Step(0.25f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 4.5f);
  engine.Step(0.25f);
  EXPECT_EQ(node.localPosition.x, 5.f);
}

// The end must not hang on an exact comparison of summed times, or completion would come a frame
// late.
TEST_F(TweenTest, StepsThatFallShortByRoundingStillComplete) {
  int completed = 0;
  Tweens::Delay(0.3f).OnComplete([&] { ++completed; });
  engine.Step(0.1f);
  engine.Step(0.2f);  // 0.1f + 0.2f < 0.3f in binary
  EXPECT_EQ(completed, 1);
}

// One row of the loop table. `steps` and `values` run in parallel and must be equally long, since
// the test reads one value for each step.
struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  std::vector<float> steps;
  std::vector<float> values;  // x after each step
  // Also tells whether the tween has ended: 0 means it must still be active after the last step.
  int completedAtEnd;
};

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValuesAtLoopBoundaries) {
  const LoopCase& c = GetParam();
  int completed = 0;
  Tween t = Tweens::LocalMoveX(node, 10.f, 1.f)
                .SetEase(Ease::Linear)
                .SetLoops(c.loops, c.type)
                .OnComplete([&] { ++completed; });
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    engine.Step(c.steps[i]);
    EXPECT_FLOAT_EQ(node.localPosition.x, c.values[i]) << "after step " << i;
    // Completion may come only with the last step, never at a loop boundary before it.
    if (i + 1 < c.steps.size()) {
      EXPECT_EQ(completed, 0) << "after step " << i;
    }
  }
  EXPECT_EQ(completed, c.completedAtEnd);
  EXPECT_EQ(t.IsActive(), c.completedAtEnd == 0);
}

// Values follow from the total time. In "yoyo odd", 1.5 s is half-way back and 2.5 s half-way out
// again, both 5, and the third loop ends at 10. In "forever yoyo", 1.25 + 999 = 1000.25 s; loop
// 1000, counted from 0, is even and so runs forwards, giving 2.5.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenLoops,
    ::testing::Values(
        // A boundary moment shows the end of the loop before it.
        LoopCase{"restart", 3, LoopType::Restart, {1.f, 0.25f, 0.75f, 1.f}, {10.f, 2.5f, 10.f, 10.f}, 1},
        LoopCase{"yoyo", 2, LoopType::Yoyo, {0.5f, 0.5f, 0.25f, 0.75f}, {5.f, 10.f, 7.5f, 0.f}, 1},
        LoopCase{"yoyo odd", 3, LoopType::Yoyo, {1.5f, 1.f, 0.5f}, {5.f, 5.f, 10.f}, 1},
        LoopCase{"one step over all loops", 3, LoopType::Restart, {2.5f, 100.f}, {5.f, 10.f}, 1},
        LoopCase{"forever", -1, LoopType::Restart, {0.5f, 1000.f, 0.25f}, {5.f, 5.f, 7.5f}, 0},
        LoopCase{"forever yoyo", -1, LoopType::Yoyo, {1.25f, 999.f}, {7.5f, 2.5f}, 0}),
    [](const auto& info) {
      // gtest does not accept spaces in a parameter name, so they become underscores.
      std::string name = info.param.name;
      for (auto& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// An endless tween has no last value to jump to. Complete leaves it running, and Kill(true) ends
// it where it stands, at 5, with OnKill but without OnComplete.
TEST_F(TweenTest, ForeverCannotBeCompleted) {
  int completed = 0, killed = 0;
  Tween t = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++completed; });
  t.OnKill([&] { ++killed; });
  engine.Step(0.5f);
  t.Complete();
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(std::isinf(t.Duration()));
  t.Kill(true);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
}

// Whichever way a tween ends, OnKill runs exactly once and OnComplete at most once, even when the
// call is repeated on the dead handle.
TEST_F(TweenTest, KillAgainstComplete) {
  struct Case {
    const char* name;
    std::function<void(Tween&)> act;
    float x;
    int completed;
  };
  const Case cases[] = {
      {"kill", [](Tween& t) { t.Kill(); }, 5.f, 0},
      {"kill completing", [](Tween& t) { t.Kill(true); }, 10.f, 1},
      {"complete", [](Tween& t) { t.Complete(); }, 10.f, 1},
      {"complete twice", [](Tween& t) { t.Complete(), t.Complete(); }, 10.f, 1},
      {"kill twice", [](Tween& t) { t.Kill(true), t.Kill(true); }, 10.f, 1},
  };
  for (const auto& c : cases) {
    // The cases share one node, so each has to start again from 0.
    node.localPosition = glm::vec3(0.f);
    int completed = 0, killed = 0;
    Tween t = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear);
    t.OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    engine.Step(0.5f);
    c.act(t);
    // One more step shows that an ended tween no longer writes to the node.
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(node.localPosition.x, c.x) << c.name;
    EXPECT_EQ(completed, c.completed) << c.name;
    EXPECT_EQ(killed, 1) << c.name;
    EXPECT_FALSE(t.IsActive()) << c.name;
  }
}

TEST_F(TweenTest, CompleteEndsAtTheEndOfTheLastLoop) {
  // Jumping to the end means the end of the whole run, not of the loop now playing.
  Tween restart = Tweens::LocalMoveX(node, 10.f, 1.f).SetLoops(3);
  // A yoyo's last loop runs backwards: it ends back at the start.
  Tween yoyo = Tweens::LocalMoveY(node, 10.f, 1.f).SetLoops(2, LoopType::Yoyo);
  // Still in its delay: it starts, reading its start value, and ends at once.
  Tween waiting = Tweens::LocalMoveZ(node, 3.f, 1.f).SetDelay(5.f);
  engine.Step(0.5f);
  restart.Complete();
  yoyo.Complete();
  waiting.Complete();
  EXPECT_EQ(node.localPosition, glm::vec3(10.f, 0.f, 3.f));
}

TEST_F(TweenTest, PauseRestartGoto) {
  Tween t = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
  // The delay uses up the first half second, so the tween is half-way at 5.
  engine.Step(1.f);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  engine.Step(0.25f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
  t.Play();
  engine.Step(0.25f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 7.5f);

  t.Restart();  // back to the start value, and the delay plays again
  EXPECT_EQ(node.localPosition.x, 0.f);
  engine.Step(0.5f);
  EXPECT_EQ(node.localPosition.x, 0.f);
  engine.Step(0.25f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 2.5f);

  // Goto takes time without the delay: 0.8 gives 8, where counting the delay would give 3. It
  // works in both directions, and a time past the end finishes and kills the tween.
  t.Goto(0.8f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 8.f);
  t.Goto(0.1f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 1.f);
  t.Goto(5.f);
  EXPECT_EQ(node.localPosition.x, 10.f);
  EXPECT_FALSE(t.IsActive());
}

// Without auto-kill a finished tween stays active but idle: complete, not playing, and not
// completing again on later frames. Restart clears the complete state, and OnComplete runs again
// at the next end.
TEST_F(TweenTest, AutoKillOffKeepsACompletedTweenForReplay) {
  int completed = 0;
  Tween t = Tweens::LocalMoveX(node, 10.f, 1.f).SetAutoKill(false).OnComplete([&] { ++completed; });
  engine.Step(2.f);
  EXPECT_TRUE(t.IsComplete());
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  engine.Step(1.f);
  EXPECT_EQ(completed, 1);
  t.Restart();
  EXPECT_FALSE(t.IsComplete());
  engine.Step(1.f);
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(node.localPosition.x, 10.f);
}

// With a time scale of 0 only the tween set to unscaled time moves, as a pause menu would need.
TEST_F(TweenTest, UnscaledTimeIgnoresTheTimeScale) {
  engine.time().timeScale = 0.f;
  Tween scaled = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear);
  Tween real = Tweens::LocalMoveY(node, 10.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
  engine.Step(0.5f);
  EXPECT_EQ(node.localPosition.x, 0.f);
  EXPECT_FLOAT_EQ(node.localPosition.y, 5.f);
}

// OnStart waits for the delay. The frame that ends the delay already updates once, at elapsed 0,
// which accounts for the first of the two updates; the long step brings the second, then
// completion and the kill.
TEST_F(TweenTest, CallbackOrderOfOneTween) {
  Tween t = Tweens::Delay(0.5f).SetDelay(0.25f).OnStart(Note("start")).OnComplete(Note("complete"));
  t.OnKill(Note("kill")).OnUpdate(Note("update"));
  engine.Step(0.125f);
  EXPECT_TRUE(log.empty());
  engine.Step(0.125f);
  engine.Step(1.f);
  EXPECT_EQ(log, (Log{"start", "update", "update", "complete", "kill"}));
}

// Calls on a handle without a tween are ignored and still return something to chain on, so callers
// need no check first.
TEST_F(TweenTest, EmptyHandlesDoNothing) {
  Tween t;
  Sequence s;
  t.SetDelay(1.f).SetEase(Ease::InBack).SetLoops(3).OnComplete([] {}).SetTarget(node);
  t.Kill(true);
  t.Complete();
  t.Restart();
  t.Goto(1.f);
  s.Append(Tweens::Delay(1.f)).AppendCallback([] {}).Join(t);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(t.Duration(), 0.f);
}

// Callbacks reaching back into the tween system while it is advancing.
TEST_F(TweenTest, ACallbackMayKillOrCompleteItsOwnTween) {
  // Killed in its second update, a stands at 0.2 s with x = 2 and never completes. b completes
  // itself in its first update: all three loops are skipped, and OnComplete still runs only once.
  int updates = 0, completed = 0, killed = 0;
  Tween a = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear);
  a.OnUpdate([&] {
     if (++updates == 2) a.Kill();
   }).OnComplete([&] { ++completed; });
  a.OnKill([&] { ++killed; });
  Tween b = Tweens::LocalMoveY(node, 10.f, 1.f).SetLoops(3);
  b.OnUpdate([&] { b.Complete(); }).OnComplete([&] { ++completed; });
  engine.Advance(1.f, 0.1f);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(node.localPosition.y, 10.f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 2.f);
}

TEST_F(TweenTest, OnCompleteMayStartTheNextTurn) {
  // As a dial does: each full turn starts the next from its own OnComplete.
  Tween turn;
  int turns = 0;
  std::function<void()> rotate = [&] {
    // On the first call the handle is empty and this does nothing. Later calls come from inside
    // the old turn's own OnComplete, so killing a tween while its callback runs has to work.
    turn.Kill();
    turn = Tweens::LocalRotate(node, {0.f, 0.f, -360.f}, 1.f, RotateMode::LocalAxisAdd)
               .SetEase(Ease::Linear)
               .OnComplete([&] {
                 if (++turns < 3) rotate();
               });
  };
  rotate();
  // Three turns need 3 s; the spare half second would show a fourth. The angle adds up without
  // wrapping, 3 × -360 = -1080.
  engine.Advance(3.5f, 0.25f);
  EXPECT_EQ(turns, 3);
  EXPECT_FLOAT_EQ(node.localEulerAngles.z, -1080.f);
  EXPECT_FALSE(turn.IsActive());
  EXPECT_EQ(manager.activeCount(), 0u);
}

// The automatic kill has to respect what OnComplete did: a tween restarted there stays alive, back
// at its start value, and is killed only after the second completion.
TEST_F(TweenTest, OnCompleteMayRestartItself) {
  int completed = 0;
  Tween t = Tweens::LocalMoveX(node, 10.f, 1.f);
  t.OnComplete([&] {
    if (++completed == 1) t.Restart();
  });
  engine.Step(1.f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(node.localPosition.x, 0.f);
  engine.Step(1.f);
  EXPECT_EQ(completed, 2);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ACallbackMayKillOthersAndStartNewOnes) {
  Tween later, made;
  // A delay of 0 ends in the first frame, so its callback runs while the manager is still going
  // through its tweens.
  Tweens::Delay(0.f).OnComplete([&] {
    later.Kill();
    made = Tweens::LocalMoveZ(node, 10.f, 1.f).SetEase(Ease::Linear);
  });
  later = Tweens::LocalMoveY(node, 10.f, 1.f).SetEase(Ease::Linear);  // runs after the delay's callback
  engine.Step(0.5f);
  EXPECT_EQ(node.localPosition.y, 0.f);
  EXPECT_EQ(node.localPosition.z, 0.f);  // a tween made mid-advance first moves next frame
  engine.Step(0.5f);
  EXPECT_FLOAT_EQ(node.localPosition.z, 5.f);

  // KillAll from a callback also ends tweens whose turn in this frame has not come yet, such as
  // `other`.
  Tweens::Delay(0.f).OnComplete([] { Tweens::KillAll(); });
  Tween other = Tweens::LocalMoveX(node, 1.f, 1.f);
  engine.Step(0.1f);
  EXPECT_FALSE(made.IsActive());
  EXPECT_FALSE(other.IsActive());
  EXPECT_EQ(manager.activeCount(), 0u);
}

}  // namespace
}  // namespace SnapOpen::engine

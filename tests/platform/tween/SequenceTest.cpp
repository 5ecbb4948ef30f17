/*
 * Checks how sequences place tweens, intervals and callbacks on one timeline and how they play it.
 * A piece is placed first, then the sequence alone drives it as the clock is stepped; callbacks
 * write to the fixture's log, so one comparison covers both which ran and in what order. Further
 * tests cover loops, nesting, jumps in time, and callbacks that restart or kill the sequence they
 * belong to.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace SnapOpen::engine {
namespace {

using SequenceTest = TweenFixture;

// Before the prepend, a is at 0 to 1, b at 0 to 1.5, c at 1.5 to 2, the interval at 2 to 2.5, d at
// 2 to 2.25, e at 0 to 0.25 and f at 4 to 4.5. The prepended 0.25 s moves them all, so the length
// is 4.75. The times are multiples of 0.25, which floats hold exactly, so no piece slips to the
// next step.
TEST_F(SequenceTest, TimelineLayout) {
  // Each piece notes when it starts and ends; stepping by 0.25 s shows where it was placed.
  auto piece = [&](const char* name, float seconds) {
    return Tweens::Delay(seconds).OnStart(NoteAt(std::string(name) + "+")).OnComplete(NoteAt(std::string(name) + "-"));
  };
  Sequence s = Tweens::Sequence();
  s.Append(piece("a", 1.f));
  s.Join(piece("b", 1.5f));     // with a
  s.Append(piece("c", 0.5f));   // after the longer of a and b
  s.AppendInterval(0.5f);
  s.Join(piece("d", 0.25f));    // with the interval
  s.Insert(0.f, piece("e", 0.25f));
  s.Insert(4.f, piece("f", 0.5f));  // past the end: the timeline grows
  s.PrependInterval(0.25f);          // shifts everything
  s.OnComplete(NoteAt("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 4.75f);
  // Runs past the end, so anything firing after "done" would show in the log.
  engine.Advance(6.f, 0.25f);
  EXPECT_EQ(log, (Log{"a+@0.25", "b+@0.25", "e+@0.25", "e-@0.50", "a-@1.25", "b-@1.75", "c+@1.75", "c-@2.25",
                      "d+@2.25", "d-@2.50", "f+@4.25", "f-@4.75", "done@4.75"}));
}

// A moment that falls exactly on a frame boundary belongs to the frame that reaches it, and the
// next frame must not run it again.
TEST_F(SequenceTest, CallbacksAtTheirMomentAndOnlyOnce) {
  Sequence s = Tweens::Sequence();
  s.AppendCallback(Note("0"));
  s.AppendInterval(0.5f);
  s.AppendCallback(Note("0.5"));
  s.InsertCallback(0.25f, Note("0.25"));
  s.AppendInterval(0.5f);
  s.AppendCallback(Note("end"));
  s.OnComplete(Note("done"));

  engine.Step(0.f);  // a callback at 0 runs on the very first frame
  EXPECT_EQ(log, (Log{"0"}));
  engine.Step(0.25f);
  engine.Step(0.25f);  // exactly on 0.5
  EXPECT_EQ(log, (Log{"0", "0.25", "0.5"}));
  engine.Step(0.25f);
  // At 0.75 there is nothing to run, so the callback at 0.5 has not been repeated.
  EXPECT_EQ(log.size(), 3u);
  engine.Step(0.25f);
  EXPECT_EQ(log, (Log{"0", "0.25", "0.5", "end", "done"}));
  EXPECT_FALSE(s.IsActive());
}

// The inserts are out of order on purpose: the log must follow the timeline, not the calls.
// Inserting at 0.6 makes the timeline 0.6 long, so the appended delay ends at 0.8, after "c".
TEST_F(SequenceTest, ALongFrameRunsEveryCallbackInTimelineOrder) {
  Sequence s = Tweens::Sequence();
  s.InsertCallback(0.6f, Note("c"));
  s.InsertCallback(0.2f, Note("a"));
  s.InsertCallback(0.4f, Note("b1"));
  s.InsertCallback(0.4f, Note("b2"));  // same moment: in the order added
  s.Append(Tweens::Delay(0.2f).OnComplete(Note("delay")));
  s.AppendCallback(Note("end"));
  s.OnComplete(Note("done"));
  engine.Step(10.f);
  EXPECT_EQ(log, (Log{"a", "b1", "b2", "c", "delay", "end", "done"}));
}

// One step of 1.5 s crosses three moments. The sequence has to bring the node to each moment
// before running its callback; jumping straight to 1.5 would not show x = 5 at 0.5. The second
// tween then reads 100 as its start and is half-way to 200 at the end of the step.
TEST_F(SequenceTest, ACallbackSeesTheWorldAtItsOwnMoment) {
  float seen = -1.f;
  Sequence s = Tweens::Sequence();
  s.Append(Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear));
  s.InsertCallback(0.5f, [&] { seen = node.localPosition.x; });
  // A tween placed at a callback's moment after it starts from what the callback left.
  s.AppendCallback([&] { node.localPosition.x = 100.f; });
  s.Append(Tweens::LocalMoveX(node, 200.f, 1.f).SetEase(Ease::Linear));
  engine.Step(1.5f);
  EXPECT_FLOAT_EQ(seen, 5.f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 150.f);
}

// A pass lasts 3.5 s, seven steps of 0.5: 0 to 4, then 4 to 5 by the relative tween, half a second
// of delay at 5, then down to 0. A delay inside a sequence takes up room on its timeline.
TEST_F(SequenceTest, ChainedTweensStartWhereThePreviousEnded) {
  Sequence s = Tweens::Sequence();
  s.Append(Tweens::LocalMoveX(node, 4.f, 1.f).SetEase(Ease::Linear));
  s.Append(Tweens::LocalMoveX(node, 1.f, 1.f).SetRelative().SetEase(Ease::Linear));
  s.Append(Tweens::LocalMoveX(node, 0.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f));
  s.SetLoops(2);
  const float expected[] = {2.f, 4.f, 4.5f, 5.f, 5.f, 2.5f, 0.f,  // first pass
                            2.f, 4.f, 4.5f, 5.f, 5.f, 2.5f, 0.f};  // the second replays it
  for (float x : expected) {
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(node.localPosition.x, x) << engine.time().time;
  }
  EXPECT_FALSE(s.IsActive());
}

// A callback sitting on a loop boundary runs once for each pass that touches it. With yoyo the
// turning point is the end of one pass and the start of the next, hence "2", "2" and then "0",
// "0".
TEST_F(SequenceTest, LoopsRepeatTheTimelineAndCallbacksOncePerPass) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    Log expected;
  };
  const Case cases[] = {
      {"restart", 3, LoopType::Restart, {"0", "1", "2", "0", "1", "2", "0", "1", "2", "done"}},
      {"yoyo", 3, LoopType::Yoyo, {"0", "1", "2", "2", "1", "0", "0", "1", "2", "done"}},
  };
  for (const auto& c : cases) {
    // All cases share the fixture's log, so it has to be emptied first.
    log.clear();
    Sequence s = Tweens::Sequence();
    s.AppendCallback(Note("0")).AppendInterval(1.f).AppendCallback(Note("1")).AppendInterval(1.f);
    s.AppendCallback(Note("2")).SetLoops(c.loops, c.type).OnComplete(Note("done"));
    engine.Step(100.f);
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

// Exactly on a boundary the value is the end of the pass just finished, so both axes read 10 at 1
// s. A quarter second later the restarting one is at 2.5, and the yoyo is on its way back at 7.5.
TEST_F(SequenceTest, ValuesAtLoopBoundaries) {
  Sequence restart = Tweens::Sequence();
  restart.Append(Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear)).SetLoops(2);
  Sequence yoyo = Tweens::Sequence();
  yoyo.Append(Tweens::LocalMoveY(node, 10.f, 1.f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
  engine.Step(1.f);
  EXPECT_EQ(node.localPosition, glm::vec3(10.f, 10.f, 0.f));
  engine.Step(0.25f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 2.5f);
  EXPECT_FLOAT_EQ(node.localPosition.y, 7.5f);
  engine.Step(0.75f);
  EXPECT_EQ(node.localPosition, glm::vec3(10.f, 0.f, 0.f));
  EXPECT_FALSE(restart.IsActive());
  EXPECT_FALSE(yoyo.IsActive());
}

// 10 s at 0.5 s a pass gives 20 passes.
TEST_F(SequenceTest, ForeverNeverCompletes) {
  int passes = 0, completed = 0;
  Sequence s = Tweens::Sequence();
  s.AppendInterval(0.5f).AppendCallback([&] { ++passes; }).SetLoops(-1).OnComplete([&] { ++completed; });
  engine.Advance(10.f, 0.25f);
  EXPECT_EQ(passes, 20);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(s.IsPlaying());
}

TEST_F(SequenceTest, NestedSequences) {
  Sequence inner = Tweens::Sequence();
  inner.AppendCallback(Note("a")).Append(Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear));
  inner.AppendCallback(Note("b"));
  Sequence outer = Tweens::Sequence();
  outer.AppendInterval(0.5f).Append(inner).AppendCallback(Note("c")).SetLoops(2, LoopType::Yoyo);
  outer.OnComplete(Note("done"));
  // Duration counts the loops: 0.5 + 1 for a pass, times 2.
  EXPECT_FLOAT_EQ(outer.Duration(), 3.f);
  engine.Step(0.5f);
  EXPECT_EQ(log, (Log{"a"}));
  engine.Step(0.5f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
  engine.Step(0.5f);  // the end of the forward pass
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
  EXPECT_EQ(node.localPosition.x, 10.f);
  // At 2.25 s the backward pass stands at 1.5 - 0.75 = 0.75 on the timeline, which is 0.25 into
  // the inner sequence, so x is 2.5.
  engine.Step(0.75f);  // the backward pass meets the same moments again, in reverse
  EXPECT_EQ(log, (Log{"a", "b", "c", "c", "b"}));
  EXPECT_FLOAT_EQ(node.localPosition.x, 2.5f);
  engine.Step(10.f);
  EXPECT_EQ(log, (Log{"a", "b", "c", "c", "b", "a", "done"}));
  EXPECT_EQ(node.localPosition.x, 0.f);
  EXPECT_FALSE(inner.IsActive());  // killed with the outer sequence
}

// Once placed, a tween is no longer counted or advanced on its own, and its handle cannot steer
// it. Were Complete obeyed, x would be 10; were Pause obeyed, it would still be 0.
TEST_F(SequenceTest, ATweenInASequenceNoLongerRunsByItself) {
  Tween move = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear);
  Sequence s = Tweens::Sequence();
  s.AppendInterval(1.f).Append(move);
  EXPECT_EQ(manager.activeCount(), 1u);
  engine.Step(0.5f);
  EXPECT_EQ(node.localPosition.x, 0.f);
  move.Complete();  // driven by the sequence: ignored
  move.Pause();
  engine.Step(1.f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
}

// A tween can be placed once, and only while it is alive. Each refused call must leave the length
// alone: a second b would make a 2 s long, and the killed delay would add 5 s.
TEST_F(SequenceTest, TweensThatCannotBePlacedAreIgnored) {
  Sequence a = Tweens::Sequence();
  Sequence b = Tweens::Sequence();
  Tween killed = Tweens::Delay(5.f);
  killed.Kill();
  b.Append(Tweens::Delay(1.f));
  a.Append(b);
  a.Append(b);       // already placed
  b.Append(a);       // would contain itself
  a.Append(a);
  a.Append(killed);
  a.Append(Tween());
  EXPECT_FLOAT_EQ(a.Duration(), 1.f);
  EXPECT_FLOAT_EQ(b.Duration(), 1.f);
  engine.Step(2.f);
  EXPECT_FALSE(a.IsActive());
}

// Killing neither rewinds nor finishes: x stays at 5, and none of the three places that could
// raise the count runs.
TEST_F(SequenceTest, KillingASequenceKillsItsChildrenWhereTheyStand) {
  int completed = 0;
  Tween move = Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Sequence s = Tweens::Sequence();
  s.Append(move).AppendCallback([&] { ++completed; }).OnComplete([&] { ++completed; });
  engine.Step(0.5f);
  s.Kill();
  engine.Step(1.f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
  EXPECT_EQ(completed, 0);
}

// The sequence's own OnComplete runs either way; the flag decides only about the callbacks inside
// it.
TEST_F(SequenceTest, CompleteSkipsInnerCallbacksUnlessAskedFor) {
  for (bool withCallbacks : {false, true}) {
    log.clear();
    node.localPosition = glm::vec3(0.f);
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::LocalMoveX(node, 10.f, 1.f).OnComplete(Note("move")));
    s.AppendCallback(Note("callback")).OnComplete(Note("done"));
    engine.Step(0.5f);
    s.Complete(withCallbacks);
    EXPECT_EQ(node.localPosition.x, 10.f);
    EXPECT_EQ(log, withCallbacks ? (Log{"move", "callback", "done"}) : (Log{"done"}));
    EXPECT_FALSE(s.IsActive());
  }
}

// Goto takes time over all passes. A pass is 2 s long, so 2.5 is 0.5 into the second pass. The
// jump to 1.5 still finds the second tween starting from 10, although the first was never stepped
// through.
TEST_F(SequenceTest, GotoJumpsBothWaysSkippingCallbacks) {
  Sequence s = Tweens::Sequence();
  s.Append(Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear).OnComplete(Note("first")));
  s.AppendCallback(Note("callback"));
  s.Append(Tweens::LocalMoveX(node, 0.f, 1.f).SetEase(Ease::Linear));
  s.SetLoops(2).OnComplete(Note("done"));
  s.Goto(1.5f);
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
  s.Goto(2.5f);  // into the second pass: the first tween plays again from its start
  EXPECT_FLOAT_EQ(node.localPosition.x, 5.f);
  s.Goto(0.25f);  // back over the pass boundary
  EXPECT_FLOAT_EQ(node.localPosition.x, 2.5f);
  EXPECT_TRUE(log.empty());
  engine.Step(1.f);  // playing again from there runs the callbacks it meets
  EXPECT_EQ(log, (Log{"first", "callback"}));
  // Reaching the very end completes the sequence, so its own OnComplete runs although the
  // callbacks inside are skipped.
  s.Goto(4.f);
  EXPECT_EQ(node.localPosition.x, 0.f);
  EXPECT_EQ(log, (Log{"first", "callback", "done"}));
}

// Restarting from a callback drops the rest of the pass, so "after" stays silent and x is back at
// 0. The third pass does not restart and runs to its end.
TEST_F(SequenceTest, ACallbackMayControlItsOwnSequence) {
  int passes = 0;
  Sequence s = Tweens::Sequence();
  s.Append(Tweens::LocalMoveX(node, 10.f, 1.f).SetEase(Ease::Linear));
  s.AppendCallback([&] {
    if (++passes < 3) s.Restart();
  });
  s.AppendCallback(Note("after"));
  s.OnComplete(Note("done"));
  engine.Advance(2.f, 0.5f);  // 1 s restarts, 2 s restarts again
  EXPECT_EQ(passes, 2);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(node.localPosition.x, 0.f);
  engine.Step(1.f);
  EXPECT_EQ(log, (Log{"after", "done"}));

  Sequence k = Tweens::Sequence();
  // Both callbacks sit at 0, so the kill must take effect before the next one of the same frame.
  k.AppendCallback([&] { k.Kill(); }).AppendCallback(Note("never"));
  engine.Step(0.f);
  EXPECT_FALSE(k.IsActive());
  EXPECT_EQ(log.back(), "done");
}

}  // namespace
}  // namespace SnapOpen::engine

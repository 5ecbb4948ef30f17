/*
 * Checks how coroutine routines owned by a component are started, resumed and stopped as the
 * engine steps through frames. Starting a routine runs it at once up to its first real wait; later
 * frames resume it when its wait is over. The tests compare the order of log entries and the frame
 * numbers in them, then use the scheduler's count to see that nothing is left behind. Stopping,
 * destroying or deactivating the owner ends its routines for good, even from inside a running
 * routine or wait condition.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/EngineFixture.h"

namespace SnapOpen::engine {
namespace {

using testing::EngineTest;
using testing::Log;
using testing::Probe;

// The coroutine frame holds its own copy of keepAlive until the frame is destroyed, so the
// pointer's use count shows whether the frame was freed.
Routine WaitThenWrite(Probe* probe, float seconds, std::shared_ptr<int> keepAlive) {
  co_await WaitForSeconds(seconds);
  probe->Write("resumed");  // ASan reports this if the probe is gone
  (void)keepAlive;
}

TEST_F(EngineTest, RoutineOfADestroyedComponentNeverResumes) {
  Probe& p = AddProbe("p");
  auto local = std::make_shared<int>(0);
  p.StartRoutine(WaitThenWrite(&p, 1.f, local));
  engine.Advance(0.5f);
  p.node().Destroy();
  // Brings the total to 1.5 s, past the moment the 1 s wait would have ended.
  engine.Advance(1.f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "p.resumed"), 0);
  EXPECT_EQ(engine.routines().count(), 0u);
  EXPECT_EQ(local.use_count(), 1);  // the routine's frame is freed
}

Routine Timed(Engine* engine, std::vector<double>* at) {
  co_await WaitForSeconds(1.f);
  at->push_back(engine->time().unscaledTime);
  co_await WaitForSecondsRealtime(1.f);
  at->push_back(engine->time().unscaledTime);
}

TEST_F(EngineTest, GameTimeWaitsFollowTheTimeScaleAndRealtimeWaitsDoNot) {
  Probe& p = AddProbe("p");
  std::vector<double> at;
  engine.time().timeScale = 0.5f;
  p.StartRoutine(Timed(&engine, &at));
  // At half speed, 1 s of game time takes 2 s of unscaled time, so the first entry is 2.0. The
  // realtime wait ignores the scale and adds 1 s, giving 3.0.
  engine.Advance(5.f, 0.1f);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 2.0, 1e-6);
  EXPECT_NEAR(at[1], 3.0, 1e-6);
}

Routine Until(std::function<bool()> condition, Log* log) {
  co_await WaitUntil{std::move(condition)};
  log->push_back("until");
}

Routine Frames(Engine* engine, Log* log) {
  log->push_back("first@" + std::to_string(engine->time().frameCount));
  co_await NextFrame{};
  log->push_back("next@" + std::to_string(engine->time().frameCount));
  // A wait of zero seconds still gives up the frame: the log shows it resuming at 41 after a start
  // at 40.
  co_await WaitForSeconds(0.f);
  log->push_back("zero@" + std::to_string(engine->time().frameCount));
}

TEST_F(EngineTest, WaitUntilAndNextFrame) {
  Probe& p = AddProbe("p");
  engine.Step(kFrame);
  Take();
  bool open = false;
  p.StartRoutine(Until([&] { return open; }, &log));
  p.StartRoutine(Until([] { return true; }, &log));  // true already: no wait at all
  EXPECT_EQ(Take(), Log{"until"});
  engine.Advance(0.5f);
  open = true;
  // Changing the flag resumes nothing by itself; the condition is asked again only when a frame
  // runs.
  EXPECT_TRUE(log.empty());
  engine.Step(kFrame);
  EXPECT_EQ(Take(), Log{"until"});

  // Started in an Update, a routine goes on in the next frame, not later in this one.
  p.onUpdate = [&](float) {
    // Frames count from 0, so the 40th update happens in frame 39.
    if (p.updates == 40) p.StartRoutine(Frames(&engine, &log));
  };
  engine.Advance(1.f);
  EXPECT_EQ(Take(), (Log{"first@39", "next@40", "zero@41"}));
}

Routine Child(Engine* engine, Log* log, float seconds) {
  log->push_back("child start");
  // With zero seconds there is no wait at all, so the child ends inside its first run.
  if (seconds > 0) co_await WaitForSeconds(seconds);
  log->push_back("child end@" + std::to_string(engine->time().frameCount));
}

Routine Parent(Engine* engine, Log* log) {
  co_await Child(engine, log, 0.f);  // finishes at once: no frame lost
  log->push_back("after instant@" + std::to_string(engine->time().frameCount));
  co_await Child(engine, log, 0.5f);
  log->push_back("after timed@" + std::to_string(engine->time().frameCount));
}

TEST_F(EngineTest, AwaitedRoutineResumesItsParentWhenItEnds) {
  Probe& p = AddProbe("p");
  Take();
  p.StartRoutine(Parent(&engine, &log));
  engine.Advance(1.f, 0.1f);
  // The first four entries are written by StartRoutine itself, before any frame. With 0.1 s steps
  // the 0.5 s wait ends in the fifth frame, number 4, and the parent goes on in that same frame.
  EXPECT_EQ(Take(), (Log{"child start", "child end@0", "after instant@0", "child start", "p.Start",
                         "p.Update", "child end@4", "after timed@4"}));
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(EngineTest, StoppingAParentStopsTheChildItAwaits) {
  Probe& p = AddProbe("p");
  Take();
  RoutineHandle h = p.StartRoutine(Parent(&engine, &log));
  engine.Advance(0.2f, 0.1f);
  // A parent and the child it awaits are counted separately.
  EXPECT_EQ(engine.routines().count(), 2u);
  p.StopRoutine(h);
  engine.Advance(1.f, 0.1f);
  EXPECT_EQ(Take(),
            (Log{"child start", "child end@0", "after instant@0", "child start", "p.Start", "p.Update"}));
  EXPECT_EQ(engine.routines().count(), 0u);
}

Routine StopsItself(Probe* probe, Log* log) {
  for (int i = 0;; ++i) {
    log->push_back("tick" + std::to_string(i));
    // The routine is still running when it is stopped, and C++ allows a coroutine to be destroyed
    // only while suspended. It therefore goes on to the co_await below and is not resumed from
    // there.
    if (i == 2) probe->StopAllRoutines();
    co_await NextFrame{};
  }
}

Routine DestroysItsNode(Probe* probe, Log* log) {
  co_await NextFrame{};
  probe->node().Destroy();
  log->push_back("destroying");
  co_await WaitForSeconds(1.f);
  log->push_back("never");
}

TEST_F(EngineTest, RoutineThatStopsItselfOrItsOwner) {
  Probe& p = AddProbe("p");
  engine.Step(kFrame);
  Take();
  p.StartRoutine(StopsItself(&p, &log));
  engine.Advance(0.2f);
  EXPECT_EQ(Take(), (Log{"tick0", "tick1", "tick2"}));
  EXPECT_EQ(engine.routines().count(), 0u);

  Probe& q = AddProbe("q");
  q.StartRoutine(DestroysItsNode(&q, &log));
  engine.Advance(2.f);
  // Destroy disables the component before it returns, so OnDisable comes ahead of "destroying",
  // while OnDestroy follows later. The 1 s wait never ends, although 2 s go by.
  EXPECT_EQ(Take(), (Log{"q.Awake", "q.OnEnable", "q.Start", "q.Update", "q.OnDisable", "destroying",
                         "q.OnDestroy"}));
}

// The name is taken by value because the routine outlives the call; a reference to a temporary
// argument would dangle after the first wait.
Routine Forever(Log* log, std::string name) {
  for (;;) {
    co_await NextFrame{};
    log->push_back(name);
  }
}

TEST_F(EngineTest, WaitConditionsMayStartAndStopRoutines) {
  Probe& p = AddProbe("p");
  int checks = 0;
  // Each check starts more routines (the scheduler's storage grows under it), then
  // the check stops every routine of its component, its own included.
  p.StartRoutine(Until(
      [&] {
        // The first check runs inside StartRoutine and the second in the next frame, each adding
        // 16 routines. The third stops all of them, so the count of checks stays at 3.
        if (++checks < 3) {
          for (int i = 0; i < 16; ++i) p.StartRoutine(Forever(&log, "forever"));
          return false;
        }
        p.StopAllRoutines();
        return false;
      },
      &log));
  engine.Advance(0.2f);
  EXPECT_EQ(engine.routines().count(), 0u);
  EXPECT_EQ(checks, 3);
}

TEST_F(EngineTest, DeactivatingANodeStopsTheRoutinesBelowIt) {
  Node& parent = scene.CreateNode("parent");
  Probe& c = AddProbe(parent.CreateChild("child"), "c");
  c.StartRoutine(Forever(&log, "tick"));
  engine.Step(kFrame);
  engine.Step(kFrame);
  // Each step resumes the routine once, so two steps give two ticks.
  const auto ticks = std::count(log.begin(), log.end(), "tick");
  EXPECT_EQ(ticks, 2);
  parent.SetActive(false);
  engine.Advance(0.2f);
  parent.SetActive(true);  // stopped, not paused: it does not come back
  engine.Advance(0.2f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "tick"), ticks);
  EXPECT_EQ(engine.routines().count(), 0u);
}

Routine Throws() {
  co_await NextFrame{};
  // Thrown after the wait, so the exception arises while the scheduler is resuming routines, not
  // inside StartRoutine.
  throw std::runtime_error("boom");
}

TEST_F(EngineTest, RoutineThatThrowsEndsAlone) {
  Probe& p = AddProbe("p");
  p.StartRoutine(Throws());
  p.StartRoutine(Forever(&log, "tick"));
  engine.Advance(0.1f);
  // Only the ticking routine is left; the exception neither escapes Advance nor stops the other
  // routine of the same component.
  EXPECT_EQ(engine.routines().count(), 1u);
  EXPECT_FALSE(log.empty());
}

}  // namespace
}  // namespace SnapOpen::engine

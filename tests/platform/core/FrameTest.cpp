/*
 * Pins what one engine frame does and in what order: posted work, services, updates, routines,
 * delayed calls, scene loads, destruction and rendering. Each part writes a word to a shared log,
 * and the test compares the whole log. Further tests cover service lookup, the freeze of game time
 * while focus is lost, and work posted from other threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/EngineFixture.h"

namespace SnapOpen::engine {
namespace {

using testing::EngineTest;
using testing::Log;
using testing::Probe;

class RecordingService : public EngineService {
 public:
  explicit RecordingService(Log& log) : log_(log) {}
  void BeforeUpdate(Engine&) override { log_.push_back("before"); }
  void AfterUpdate(Engine&) override { log_.push_back("after"); }
  void Render(Engine&) override { log_.push_back("render"); }

 private:
  Log& log_;
};

// The word is written when the coroutine resumes, so its place in the log shows at which point of
// the frame each kind of wait ends.
Routine Write(Log* log, bool endOfFrame) {
  if (endOfFrame)
    co_await EndOfFrame{};
  else
    co_await NextFrame{};
  log->push_back(endOfFrame ? "end of frame" : "routine");
}

TEST_F(EngineTest, OneFrameRunsItsPartsInOrder) {
  engine.scenes().Register(3, "Extra", [](Scene&) {});
  engine.AddService<RecordingService>(log);
  Probe& p = AddProbe("p");
  Probe& doomed = AddProbe("doomed");
  // Gets the probes' Start and first Update out of the way; a Probe logs only its first update, so
  // the next frame's log holds just the parts under test.
  engine.Step(kFrame);
  // Everything asked for between frames happens in the next one.
  p.onUpdate = [&](float) { log.push_back("update"); };
  // Started before the other routine yet expected last in the log: the kind of wait decides, not
  // the starting order.
  p.StartRoutine(Write(&log, true));
  p.StartRoutine(Write(&log, false));
  p.Invoke("call", 0.f, [&] { log.push_back("delayed"); });
  engine.scenes().LoadSceneAsync(3, LoadSceneMode::Additive)->completed.AddListener([&] {
    log.push_back("scene load");
  });
  engine.mainThread().Post([&] { log.push_back("queue"); });
  doomed.node().Destroy();
  // Also discards doomed.OnDisable, which Destroy logs at once; OnDestroy comes only in the frame
  // below.
  Take();
  engine.Step(kFrame);
  EXPECT_EQ(Take(), (Log{"queue", "before", "update", "routine", "delayed", "after", "scene load",
                         "doomed.OnDestroy", "render", "end of frame"}));
}

TEST_F(EngineTest, AServiceIsFoundByTheInterfaceItIsRegisteredUnder) {
  struct Vibration : EngineService {
    virtual int Strength() const = 0;
  };
  struct Rumble : Vibration {
    int Strength() const override { return 3; }
  };
  EXPECT_EQ(engine.FindService<Vibration>(), nullptr);
  Rumble& rumble = engine.AddServiceAs<Vibration, Rumble>();
  ASSERT_EQ(engine.FindService<Vibration>(), &rumble);
  // Registering under the interface leaves the service reachable by its concrete type too.
  EXPECT_EQ(engine.FindService<Rumble>(), &rumble);
  EXPECT_EQ(engine.Service<Vibration>().Strength(), 3);
}

TEST_F(EngineTest, LosingFocusFreezesGameTime) {
  Probe& p = AddProbe("p");
  Probe& q = AddProbe("q");
  int fired = 0;
  p.Invoke("call", 0.5f, [&] { ++fired; });
  // Five frames of 0.05, so p's sixth update falls in the single Step below.
  engine.Advance(0.25f, 0.05f);
  Take();
  const double time = engine.time().time, real = engine.time().unscaledTime;
  const int updates = q.updates;

  // Lost from inside a frame, as a pause button would, after adding components so
  // that the set of live components changes under the frame's update pass.
  p.onUpdate = [&](float) {
    // The count has moved past 6 when focus returns, so focus is not dropped a second time.
    if (p.updates != 6) return;
    for (int i = 0; i < 8; ++i) p.node().AddComponent<Component>();
    engine.SetFocus(false);
  };
  engine.Step(0.05f);
  EXPECT_EQ(Take(), (Log{"p.Unfocus", "q.Unfocus"}));
  EXPECT_FALSE(engine.hasFocus());
  int drained = 0;
  engine.mainThread().Post([&] { ++drained; });
  engine.Advance(5.f, 0.05f);
  // The frame that lost focus had already moved both clocks by 0.05; the five seconds after it add
  // nothing.
  EXPECT_NEAR(engine.time().time, time + 0.05, 1e-9);
  EXPECT_NEAR(engine.time().unscaledTime, real + 0.05, 1e-9);
  EXPECT_EQ(engine.time().deltaTime, 0.f);
  EXPECT_EQ(q.updates, updates);  // after p lost focus in that frame
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(drained, 1);  // network answers still arrive

  engine.SetFocus(false);  // no change: nothing raised
  engine.SetFocus(true);
  EXPECT_EQ(Take(), (Log{"p.Focus", "q.Focus"}));
  // The call was due after 0.5 and 0.3 had passed before the freeze, so another 0.3 is enough to
  // fire it.
  engine.Advance(0.3f, 0.05f);
  EXPECT_EQ(fired, 1);
  EXPECT_GT(q.updates, updates);
}

TEST_F(EngineTest, WorkFromOtherThreadsRunsOnTheMainThreadAtFrameStart) {
  Probe& p = AddProbe("p");
  engine.Step(kFrame);
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> order;
  bool onMain = true;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 100; ++i)
        engine.mainThread().Post([&, w, i] {
          onMain = onMain && std::this_thread::get_id() == mainThread;
          // Only one worker's posts are compared, because the order between threads is not fixed.
          // The vector needs no lock: it is touched only by posted work and updates, which run on
          // the main thread.
          if (w == 0) order.push_back(i);
          if (w == 0 && i == 99) engine.mainThread().Post([&] { order.push_back(-1); });
        });
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(engine.mainThread().pending(), 400u);

  int updatesBefore = -1;
  p.onUpdate = [&](float) {
    // Keeps the size seen by the first update of the frame, to show that the queue was drained
    // before it.
    if (updatesBefore < 0) updatesBefore = static_cast<int>(order.size());
  };
  engine.Step(kFrame);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(updatesBefore, 100);  // all drained before the frame's updates
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);  // in posting order
  EXPECT_EQ(engine.mainThread().pending(), 1u);          // posted while draining: next frame
  engine.Step(kFrame);
  EXPECT_EQ(order.back(), -1);
}

}  // namespace
}  // namespace SnapOpen::engine

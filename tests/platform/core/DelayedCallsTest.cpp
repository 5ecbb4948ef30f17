/*
 * Checks calls that a component schedules by name to run after a delay in game time. The tests
 * step the engine by hand and compare a log of what fired, which pins the order of calls, how they
 * are cancelled and what happens to calls made from within a call.
 */
#include <gtest/gtest.h>

#include "platform/core/EngineFixture.h"

namespace SnapOpen::engine {
namespace {

using testing::EngineTest;
using testing::Log;
using testing::Probe;

TEST_F(EngineTest, DelayedCallsFireInDueOrderOnGameTime) {
  Probe& p = AddProbe("p");
  Log calls;
  p.Invoke("late", 0.3f, [&] { calls.push_back("late"); });
  p.Invoke("early", 0.1f, [&] { calls.push_back("early"); });
  p.Invoke("early too", 0.1f, [&] { calls.push_back("early too"); });
  engine.Step(0.05f);
  EXPECT_TRUE(calls.empty());
  // The clock reaches 0.55, past both 0.1 and 0.3. Due time decides the order, and the two calls
  // due at 0.1 keep the order they were made in.
  engine.Step(0.5f);  // all three fall due in this one frame
  EXPECT_EQ(calls, (Log{"early", "early too", "late"}));

  engine.time().timeScale = 0.f;
  p.Invoke("paused", 0.1f, [&] { calls.push_back("paused"); });
  engine.Advance(1.f);
  EXPECT_TRUE(p.IsInvoking("paused"));
}

TEST_F(EngineTest, CancelInvokeByNameAndWithTheComponent) {
  Probe& p = AddProbe("p");
  Probe& q = AddProbe("q");
  Log calls;
  p.Invoke("ResetLock", 0.5f, [&] { calls.push_back("p reset"); });
  // A second call under the same name does not replace the first; cancelling the name drops both,
  // but leaves q's call of that name alone.
  p.Invoke("ResetLock", 0.7f, [&] { calls.push_back("p reset again"); });
  p.Invoke("Other", 0.5f, [&] { calls.push_back("p other"); });
  q.Invoke("ResetLock", 0.5f, [&] { calls.push_back("q reset"); });
  EXPECT_TRUE(p.IsInvoking("ResetLock"));
  EXPECT_FALSE(p.IsInvoking("Missing"));

  p.CancelInvoke("ResetLock");
  EXPECT_FALSE(p.IsInvoking("ResetLock"));
  EXPECT_TRUE(q.IsInvoking("ResetLock"));
  engine.Advance(1.f);
  EXPECT_EQ(calls, (Log{"p other", "q reset"}));

  q.Invoke("Later", 1.f, [&] { calls.push_back("q later"); });
  q.node().Destroy();
  engine.Advance(2.f);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(engine.delayedCalls().count(), 0u);
}

TEST_F(EngineTest, CallsMadeByADelayedCallWaitForTheNextFrame) {
  Probe& p = AddProbe("p");
  int fired = 0;
  std::function<void()> again = [&] {
    EXPECT_FALSE(p.IsInvoking("Tick"));  // a call is no longer pending while it runs
    // The limit of 100 lets the test fail rather than loop forever if new calls with no delay were
    // run in the same frame.
    if (++fired < 100) p.Invoke("Tick", 0.f, again);
  };
  p.Invoke("Tick", 0.f, again);
  engine.Step(kFrame);
  EXPECT_EQ(fired, 1);
  engine.Step(kFrame);
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(p.IsInvoking("Tick"));
}

}  // namespace
}  // namespace SnapOpen::engine

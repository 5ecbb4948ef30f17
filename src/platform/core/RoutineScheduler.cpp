#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <spdlog/spdlog.h>
#include <utility>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace detail {
double CurrentGameTime() { return Engine::current().time().time; }
double CurrentRealTime() { return Engine::current().time().unscaledTime; }

bool IsRoutineRunning(std::uint64_t id) { return Engine::current().routines().IsRunning(id); }

std::uint64_t StartChildRoutine(Routine::Handle /*parent*/, Routine child) {
  auto& scheduler = Engine::current().routines();
  Component* owner = scheduler.OwnerOf(scheduler.current());
  if (!owner) throw std::logic_error("a routine awaited outside a running routine");
  return scheduler.Start(*owner, std::move(child), scheduler.current()).id;
}
}  // namespace detail

WaitUntil WaitFor(std::shared_ptr<AsyncOperation> operation) {
  return WaitUntil{[op = std::move(operation)] { return op->isDone; }};
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::uint64_t parent) {
  if (!routine.valid()) return {};
  std::uint64_t id = ++nextId_;
  entries_.push_back({id, routine.Release(), &owner, owner.lifetimeToken(), parent});
  // Run at once up to the first wait.
  Step(id);
  return RoutineHandle{id};
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(std::uint64_t id) {
  for (auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

Component* RoutineScheduler::OwnerOf(std::uint64_t id) const {
  for (auto& e : entries_)
    if (e.id == id) return e.owner;
  return nullptr;
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
  for (auto& e : entries_)
    if (e.id == id) return !e.done;
  return false;
}

void RoutineScheduler::Stop(std::uint64_t id) {
  if (Entry* e = FindEntry(id)) e->done = true;
  Sweep();  // stops the routines it awaits too
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner) e.done = true;
  Sweep();
}

void RoutineScheduler::Step(std::uint64_t id) {
  Entry* e = FindEntry(id);
  // A routine that waits from inside a frame goes on in the next one; one started
  // between frames, in the coming one.
  const Engine& engine = Engine::current();
  e->resumeFrom = engine.time().frameCount + (engine.inFrame() ? 1 : 0);
  Routine::Handle h = e->handle;
  h.promise().wait = {};
  std::uint64_t outer = std::exchange(current_, id);
  h.resume();  // may start routines: `e` is not valid past this line
  current_ = outer;
  if (!h.done()) return;

  if (auto ex = h.promise().exception) {
    try {
      std::rethrow_exception(ex);
    } catch (const std::exception& err) {
      spdlog::error("routine stopped by an error: {}", err.what());
    } catch (...) {
      spdlog::error("routine stopped by an unknown error");
    }
  }
  e = FindEntry(id);
  if (!e || e->done) return;
  e->done = true;
  // A parent awaiting this routine goes on at once, in the same frame.
  if (Entry* parent = FindEntry(e->parent); parent && !parent->done) {
    const WaitState& w = parent->handle.promise().wait;
    if (w.kind == WaitKind::Child && w.child == id) Step(parent->id);
  }
}

bool RoutineScheduler::Ready(Routine::Handle handle, const Time& time, bool endOfFrame) const {
  const WaitState& w = handle.promise().wait;
  if (endOfFrame) return w.kind == WaitKind::EndOfFrame;
  constexpr double kSlack = 1e-6;  // absorbs rounding of summed frame times
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::GameTime: return time.time + kSlack >= w.until;
    case WaitKind::RealTime: return time.unscaledTime + kSlack >= w.until;
    case WaitKind::Condition: return w.condition();
    case WaitKind::Child: return !IsRunning(w.child);
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void RoutineScheduler::Resume(const Time& time, bool endOfFrame) {
  // Only routines that exist now; those started meanwhile have already run to their
  // first wait and resume next frame.
  std::vector<std::uint64_t> ids;
  ids.reserve(entries_.size());
  for (auto& e : entries_) ids.push_back(e.id);
  // Wait conditions may start and stop routines: nothing is freed until the pass ends.
  resuming_ = true;
  for (std::uint64_t id : ids) {
    Entry* e = FindEntry(id);
    if (!e || e->done) continue;
    if (e->ownerAlive.expired()) {
      e->done = true;
      continue;
    }
    if (!e->owner->node().activeInHierarchy()) continue;
    if (!endOfFrame && e->resumeFrom > time.frameCount) continue;
    if (!Ready(e->handle, time, endOfFrame)) continue;
    e = FindEntry(id);
    if (e && !e->done) Step(id);
  }
  resuming_ = false;
  Sweep();
}

void RoutineScheduler::Sweep() {
  // Children of finished parents stop too.
  bool changed = true;
  while (changed) {
    changed = false;
    for (auto& e : entries_) {
      if (e.done || e.parent == 0) continue;
      Entry* parent = FindEntry(e.parent);
      if (!parent || parent->done) {
        e.done = true;
        changed = true;
      }
    }
  }
  if (current_ != 0 || resuming_) return;  // never free a frame that is running
  auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
    if (!e.done) return false;
    e.handle.destroy();
    return true;
  });
  entries_.erase(it, entries_.end());
}

}  // namespace SnapOpen::engine

#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace detail {
double CurrentGameTime() { return Engine::current().time().time; }
double CurrentRealTime() { return Engine::current().time().unscaledTime; }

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
  Entry e{++nextId_, routine.Release(), &owner, owner.lifetimeToken(), parent};
  std::uint64_t id = e.id;
  entries_.push_back(e);
  // Run at once up to the first wait.
  Step(entries_.back());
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
  for (auto& e : entries_)
    if ((e.id == id || e.parent == id) && !e.done) {
      e.done = true;
      if (e.id != id) Stop(e.id);
    }
  Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner) e.done = true;
  Sweep();
}

void RoutineScheduler::Step(Entry& e) {
  std::uint64_t id = e.id;
  std::uint64_t outer = current_;
  current_ = id;
  e.handle.promise().wait = {};
  Routine::Handle h = e.handle;
  h.resume();  // may add entries: `e` is not valid past this line
  current_ = outer;
  if (h.done()) {
    if (auto ex = h.promise().exception) {
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& err) {
        spdlog::error("routine stopped by an error: {}", err.what());
      } catch (...) {
        spdlog::error("routine stopped by an unknown error");
      }
    }
    if (Entry* self = FindEntry(id)) self->done = true;
  }
}

bool RoutineScheduler::Ready(const Entry& e, const Time& time, bool endOfFrame) const {
  const WaitState& w = e.handle.promise().wait;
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
  for (std::uint64_t id : ids) {
    Entry* e = FindEntry(id);
    if (!e || e->done) continue;
    if (e->ownerAlive.expired()) {
      e->done = true;
      continue;
    }
    if (!e->owner->node().activeInHierarchy()) continue;
    if (Ready(*e, time, endOfFrame)) Step(*e);
  }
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
  if (current_ != 0) return;  // never free a frame that is running
  auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
    if (!e.done) return false;
    e.handle.destroy();
    return true;
  });
  entries_.erase(it, entries_.end());
}

}  // namespace SnapOpen::engine

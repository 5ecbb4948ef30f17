// Runs the routines of all components: resumes each when its wait is over and drops
// those whose component has gone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace SnapOpen::engine {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle Start(Component& owner, Routine routine, std::uint64_t parent = 0);
  void Stop(std::uint64_t id);
  void StopAll(const Component& owner);
  bool IsRunning(std::uint64_t id) const;
  std::size_t count() const { return entries_.size(); }

  // Resumes the routines whose wait is over; endOfFrame selects the end-of-frame waits.
  void Resume(const Time& time, bool endOfFrame);

  // The routine being resumed right now, so that a routine it awaits can join its owner.
  std::uint64_t current() const { return current_; }
  Component* OwnerOf(std::uint64_t id) const;

 private:
  struct Entry {
    std::uint64_t id;
    Routine::Handle handle;
    Component* owner;
    std::weak_ptr<int> ownerAlive;
    std::uint64_t parent;
    bool done = false;
    long resumeFrom = 0;  // the first frame whose routine pass may resume it
  };

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 0;
  std::uint64_t current_ = 0;
  bool resuming_ = false;

  bool Ready(Routine::Handle handle, const Time& time, bool endOfFrame) const;
  void Step(std::uint64_t id);
  Entry* FindEntry(std::uint64_t id);
  void Sweep();
};

}  // namespace SnapOpen::engine

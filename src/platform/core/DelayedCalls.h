// Calls of a function by name after a delay in game seconds, owned by a component and
// cancelled with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SnapOpen::engine {

class Component;

class DelayedCalls {
 public:
  void Add(const Component& owner, std::string name, double fireAt, std::function<void()> fn);
  void Cancel(const Component& owner, std::string_view name);
  void CancelAll(const Component& owner);
  bool IsPending(const Component& owner, std::string_view name) const;
  // Fires, in order of due time (then of adding), every call due by `now` that was
  // added before this run began.
  void Run(double now);
  std::size_t count() const { return calls_.size(); }

 private:
  struct Call {
    const Component* owner;
    std::weak_ptr<int> ownerAlive;
    std::string name;
    double fireAt;
    std::uint64_t order;
    std::function<void()> fn;
  };
  std::vector<Call> calls_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace SnapOpen::engine

#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace SnapOpen::engine {

void DelayedCalls::Add(const Component& owner, std::string name, double fireAt, std::function<void()> fn) {
  calls_.push_back({&owner, owner.lifetimeToken(), std::move(name), fireAt, nextOrder_++, std::move(fn)});
}

void DelayedCalls::Cancel(const Component& owner, std::string_view name) {
  std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner && c.name == name; });
}

void DelayedCalls::CancelAll(const Component& owner) {
  std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner; });
}

bool DelayedCalls::IsPending(const Component& owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.owner == &owner && c.name == name; });
}

void DelayedCalls::Run(double now) {
  constexpr double kSlack = 1e-6;
  // Calls added by the calls run here wait for the next frame, even when already due:
  // a call that schedules itself with no delay must not loop forever.
  const std::uint64_t end = nextOrder_;
  for (;;) {
    auto due = calls_.end();
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
      if (it->fireAt > now + kSlack || it->order >= end) continue;
      if (due == calls_.end() || it->fireAt < due->fireAt ||
          (it->fireAt == due->fireAt && it->order < due->order))
        due = it;
    }
    if (due == calls_.end()) return;
    Call call = std::move(*due);
    calls_.erase(due);
    if (!call.ownerAlive.expired()) call.fn();
  }
}

}  // namespace SnapOpen::engine

/*
 * Ask raises a request number and waits until the answered number reaches it; Run, on its own
 * thread, performs the check and publishes the result. One mutex guards all of this state.
 */
#include "api/ReadinessProbe.h"

namespace SnapOpen::server {

ReadinessProbe::ReadinessProbe(std::function<HttpResponse()> check)
    : check_(std::move(check)), thread_([this] { Run(); }) {}

ReadinessProbe::~ReadinessProbe() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Waits for a check in progress to return.
  thread_.join();
}

std::optional<HttpResponse> ReadinessProbe::Ask(std::chrono::milliseconds deadline) {
  std::unique_lock lock(mutex_);
  // A check already running answers this call too; otherwise a new one starts.
  const std::uint64_t wanted = running_ ? asked_ : ++asked_;
  changed_.notify_all();
  if (!changed_.wait_for(lock, deadline, [&] { return answered_ >= wanted; })) return std::nullopt;
  return answer_;
}

void ReadinessProbe::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || asked_ > answered_; });
    if (stopping_) return;
    // Several calls made before the thread wakes are served by one check, as it takes the latest
    // number.
    const std::uint64_t serving = asked_;
    running_ = true;
    // Unlocked during the check so that Ask can still time out.
    lock.unlock();
    HttpResponse answer = check_();
    lock.lock();
    running_ = false;
    answer_ = std::move(answer);
    answered_ = serving;
    changed_.notify_all();
  }
}

}  // namespace SnapOpen::server

// Runs a readiness check on a thread of its own so that a probe is answered in time
// whatever the store does: a check that has not finished by the deadline counts as a
// failure, and callers share the one check in flight instead of starting more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "http/HttpMessage.h"

namespace SnapOpen::server {

class ReadinessProbe {
 public:
  explicit ReadinessProbe(std::function<HttpResponse()> check);
  ~ReadinessProbe();
  ReadinessProbe(const ReadinessProbe&) = delete;
  ReadinessProbe& operator=(const ReadinessProbe&) = delete;

  // The answer of a check started now (or of the one running), or nothing when it has
  // not finished within `deadline`.
  std::optional<HttpResponse> Ask(std::chrono::milliseconds deadline);

 private:
  void Run();

  std::function<HttpResponse()> check_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t asked_ = 0;     // checks asked for
  std::uint64_t answered_ = 0;  // the check whose answer is held
  bool running_ = false;
  bool stopping_ = false;
  HttpResponse answer_;
  std::thread thread_;
};

}  // namespace SnapOpen::server

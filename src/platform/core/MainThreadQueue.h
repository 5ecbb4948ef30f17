// Work posted by other threads, run on the main thread at the start of the next frame.
// This is how network answers reach game objects without locks in game code.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace SnapOpen::engine {

class MainThreadQueue {
 public:
  void Post(std::function<void()> work);
  // Runs everything posted so far; work posted while draining waits for the next drain.
  std::size_t Drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace SnapOpen::engine

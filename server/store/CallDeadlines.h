// A watch over blocking calls on database sockets: a call armed with a deadline that
// has not returned by then has its socket shut down, so the call fails at once
// instead of waiting as long as a frozen server stays frozen. The socket is only shut
// down, never closed, while it is armed: its owner still closes it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace SnapOpen::server {

class CallDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  CallDeadlines();
  ~CallDeadlines();
  CallDeadlines(const CallDeadlines&) = delete;
  CallDeadlines& operator=(const CallDeadlines&) = delete;

  // Arms `socket` for `limit`; the call must Disarm with the id before it closes it.
  std::uint64_t Arm(int socket, Clock::duration limit);
  void Disarm(std::uint64_t id);

  // Runs `call` on `socket` under a deadline of `limit`.
  template <class F>
  auto Within(int socket, Clock::duration limit, F&& call) {
    struct Armed {
      CallDeadlines& deadlines;
      std::uint64_t id;
      ~Armed() { deadlines.Disarm(id); }
    } armed{*this, Arm(socket, limit)};
    return call();
  }

 private:
  struct Watch {
    int socket;
    Clock::time_point deadline;
    bool fired = false;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Watch> watches_;
  std::uint64_t nextId_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace SnapOpen::server

// The room service's counters and gauges, rendered in the Prometheus text format
// after the backend's. Safe across threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace SnapOpen::server {

// The values index disconnects_ and Count gives its size, so a new cause belongs before Count and
// needs a name in CauseName.
enum class DisconnectCause { Closed, Timeout, SlowConsumer, Error, Replaced, Shutdown, Count };

class RoomMetrics {
 public:
  static std::string_view CauseName(DisconnectCause cause);

  // `cause` must not be Count, whose index lies one past the end of the array.
  void Disconnected(DisconnectCause cause) { disconnects_[static_cast<std::size_t>(cause)].fetch_add(1, kRelaxed); }
  std::uint64_t Disconnects(DisconnectCause cause) const { return disconnects_[static_cast<std::size_t>(cause)].load(); }
  std::string Render() const;

  // Relaxed order is enough for plain tallies: each addition is atomic, but none of them publishes
  // other data to another thread.
  static constexpr auto kRelaxed = std::memory_order_relaxed;
  std::atomic<std::uint64_t> messagesIn{0};
  std::atomic<std::uint64_t> messagesOut{0};
  std::atomic<std::uint64_t> refusedUpgrades{0};
  std::atomic<std::int64_t> connections{0};
  std::atomic<std::int64_t> rooms{0};
  std::atomic<std::int64_t> playersInRooms{0};

 private:
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(DisconnectCause::Count)> disconnects_{};
};

}  // namespace SnapOpen::server

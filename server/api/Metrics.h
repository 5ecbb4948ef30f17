// Request counters by route and status, a latency histogram by route and stored
// analytics events by name, rendered in the Prometheus text format. Safe across threads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace SnapOpen::server {

class Metrics {
 public:
  void Record(const std::string& route, int status, double seconds);
  // Events stored, by name. Names come from clients: past kMaxEventNames distinct ones
  // the rest count as "other", so a flood of made-up names cannot grow the page.
  void CountEvent(const std::string& name);
  static constexpr std::size_t kMaxEventNames = 100;
  // Claims refused (and reports paid only in part), by the server's own error code.
  void CountRefusal(const std::string& kind);
  // `storeWrites` transactions written, made durable by `storeFlushes` flushes.
  std::string Render(std::int64_t liveSessions, std::size_t openConnections, std::uint64_t storeWrites,
                     std::uint64_t storeFlushes) const;

 private:
  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};
  struct Histogram {
    std::array<std::uint64_t, kBuckets.size()> counts{};
    std::uint64_t count = 0;
    double sum = 0;
  };

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  std::map<std::string, std::uint64_t> events_;
  std::map<std::string, std::uint64_t> refusals_;
};

}  // namespace SnapOpen::server

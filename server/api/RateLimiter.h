// Token buckets by key (a ticket's hash, an address): `rate` requests a second with
// bursts of `burst`. A rate of 0 lets everything through. Safe across threads.
#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace SnapOpen::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double rate, double burst);
  // Nothing when the request may pass, else the whole seconds until it would.
  std::optional<int> Take(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };

  double rate_;
  double burst_;
  std::array<Shard, 16> shards_;
};

}  // namespace SnapOpen::server

/*
 * Keeps a token bucket per key and refills it when the key is next used, so no timer is needed.
 * Take returns nothing when the call may proceed, otherwise the whole seconds to wait. Keys are
 * spread by hash over shards with their own locks.
 */
#include "api/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace SnapOpen::server {

namespace {

constexpr std::size_t kShardCapacity = 10000;

}  // namespace

// A burst below 1 would leave buckets unable to hold the whole token a call costs.
RateLimiter::RateLimiter(double rate, double burst) : rate_(rate), burst_(std::max(burst, 1.0)) {}

std::optional<int> RateLimiter::Take(const std::string& key, Clock::time_point now) {
  if (rate_ <= 0) return std::nullopt;
  Shard& shard = shards_[std::hash<std::string>{}(key) % shards_.size()];
  std::lock_guard lock(shard.mutex);
  auto refill = [&](Bucket& b) {
    const double elapsed = std::chrono::duration<double>(now - b.updated).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * rate_);
    b.updated = now;
  };
  if (shard.buckets.size() >= kShardCapacity) {
    // Forget the keys that are full again: they carry no information.
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
      refill(it->second);
      it = it->second.tokens >= burst_ ? shard.buckets.erase(it) : std::next(it);
    }
  }
  auto [it, inserted] = shard.buckets.try_emplace(key, Bucket{burst_, now});
  Bucket& bucket = it->second;
  if (!inserted) refill(bucket);
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return std::nullopt;
  }
  // Rounded up: with 0.2 tokens at rate 0.5, 0.8 / 0.5 = 1.6 gives 2 seconds.
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / rate_)));
}

}  // namespace SnapOpen::server

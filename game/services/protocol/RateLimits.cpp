/*
 * Works out a bucket's tokens from the time since its last refill, then takes or only checks one;
 * both calls hold the mutex for as long as they use the bucket reference.
 */
#include "game/services/protocol/RateLimits.h"

#include <algorithm>

namespace vexo::backend {

namespace {
constexpr std::size_t kBucketsBeforeSweep = 100000;
}

RateLimiter::RateLimiter(RateLimit limit) : limit_(limit) { limit_.burst = std::max(limit_.burst, 1.0); }

RateLimiter::Bucket& RateLimiter::Refill(const std::string& key, std::int64_t nowMs) {
  // Sweeps before the lookup, so it cannot erase the bucket about to be returned. With burst 5 and
  // 2 tokens a second, one idle for over 2501 ms goes.
  if (buckets_.size() > kBucketsBeforeSweep) {
    // Buckets idle long enough to be full again carry no state worth keeping.
    const auto refillMs = std::int64_t(1000.0 * limit_.burst / limit_.perSecond) + 1;
    std::erase_if(buckets_, [&](const auto& entry) { return nowMs - entry.second.lastMs > refillMs; });
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{limit_.burst, nowMs});
  Bucket& bucket = it->second;
  // A clock that steps back neither drains tokens nor moves lastMs.
  if (!fresh && nowMs > bucket.lastMs) {
    bucket.tokens = std::min(limit_.burst, bucket.tokens + double(nowMs - bucket.lastMs) * limit_.perSecond / 1000.0);
    bucket.lastMs = nowMs;
  }
  return bucket;
}

bool RateLimiter::Take(const std::string& key, std::int64_t nowMs) {
  if (!enabled()) return true;
  std::lock_guard lock(mutex_);
  Bucket& bucket = Refill(key, nowMs);
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

bool RateLimiter::Has(const std::string& key, std::int64_t nowMs) {
  if (!enabled()) return true;
  std::lock_guard lock(mutex_);
  return Refill(key, nowMs).tokens >= 1;
}

}  // namespace vexo::backend

#pragma once
// Token buckets by key (a ticket digest, an address, a credential digest):
// `perSecond` tokens come back each second up to `burst`. The table is swept
// of buckets that are full again, so idle keys cost nothing. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vexo::backend {

struct RateLimit {
  double perSecond = 0;  // 0 turns the limit off
  double burst = 1;      // tokens at most (at least 1)
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimit limit);
  bool enabled() const { return limit_.perSecond > 0; }
  // Takes a token of `key` at `nowMs`; false when there is none (always true when off).
  bool Take(const std::string& key, std::int64_t nowMs);
  // Whether `key` has a token, without taking it.
  bool Has(const std::string& key, std::int64_t nowMs);

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t lastMs = 0;
  };
  Bucket& Refill(const std::string& key, std::int64_t nowMs);

  RateLimit limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace vexo::backend

// Spaces transfers out in time. The web service allows one request per second from each
// client, so every transport of the process shares one limiter (Shared()).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

class TPlayerRateLimiter {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TPlayerRateLimiter(TClock::duration AInterval) noexcept : FInterval(AInterval) {}
  TPlayerRateLimiter(const TPlayerRateLimiter&) = delete;
  TPlayerRateLimiter& operator=(const TPlayerRateLimiter&) = delete;

  // The process-wide limiter: one request per second.
  static const std::shared_ptr<TPlayerRateLimiter>& Shared();

  // Blocks until the caller's turn and answers it: the first call goes at once, every later one
  // at least one interval after the turn before it. Callers arriving together get consecutive
  // turns; nobody holds the lock while waiting.
  TClock::time_point Acquire();

 private:
  const TClock::duration FInterval;
  std::mutex FLock;
  TClock::time_point FNextTurn = TClock::time_point::min();
};

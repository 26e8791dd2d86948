#include "platform/http/KELO.Player.RateLimiter.h"

#include <algorithm>
#include <thread>

const std::shared_ptr<TPlayerRateLimiter>& TPlayerRateLimiter::Shared() {
  static const auto Limiter = std::make_shared<TPlayerRateLimiter>(std::chrono::seconds(1));
  return Limiter;
}

TPlayerRateLimiter::TClock::time_point TPlayerRateLimiter::Acquire() {
  TClock::time_point Turn;
  {
    std::lock_guard Guard(FLock);
    Turn = std::max(TClock::now(), FNextTurn);
    FNextTurn = Turn + FInterval;
  }
  std::this_thread::sleep_until(Turn);
  return Turn;
}

/*
 * Hands out turns spaced by an interval, combining the monotonic FNextTurn of this process with a
 * wall-clock turn kept in the pacing file. FLock covers the whole reservation, including the file
 * access, while the sleep comes after it.
 */
#include "platform/http/KELO.Player.RateLimiter.h"

#include <algorithm>
#include <thread>

const std::shared_ptr<TPlayerRateLimiter>& TPlayerRateLimiter::Shared() {
  static const auto Limiter =
      std::make_shared<TPlayerRateLimiter>(std::chrono::seconds(1), TPlayerPacingFile::DefaultPath());
  return Limiter;
}

TPlayerRateLimiter::TClock::time_point TPlayerRateLimiter::Acquire() {
  TClock::time_point Turn;
  {
    std::lock_guard Guard(FLock);
    const TClock::time_point Now = TClock::now();
    Turn = std::max(Now, FNextTurn);
    if (FPacingFile) {
      // The file speaks the wall clock, which every process shares.
      const auto WallNow = TPlayerPacingFile::TClock::now();
      const auto WallTurn = WallNow + std::chrono::duration_cast<TPlayerPacingFile::TClock::duration>(Turn - Now);
      // Only the difference crosses between the clocks: with Turn 0.4 s ahead and the file
      // answering 1.5 s ahead, Turn grows by 1.1 s. An unusable file returns WallTurn itself and
      // adds zero.
      Turn += FPacingFile->Reserve(WallTurn, std::chrono::duration_cast<TPlayerPacingFile::TClock::duration>(FInterval)) -
              WallTurn;
    }
    FNextTurn = Turn + FInterval;
  }
  std::this_thread::sleep_until(Turn);
  return Turn;
}

void TPlayerRateLimiter::Postpone(TClock::duration ADelay) {
  std::lock_guard Guard(FLock);
  FNextTurn = std::max(FNextTurn, TClock::now() + ADelay);
  if (FPacingFile)
    FPacingFile->Postpone(TPlayerPacingFile::TClock::now() +
                          std::chrono::duration_cast<TPlayerPacingFile::TClock::duration>(ADelay));
}

// The notice runs while FLock is held, so it must not call back into this limiter.
void TPlayerRateLimiter::SetPacingNotice(TPlayerPacingFile::TNotice ANotice) {
  std::lock_guard Guard(FLock);
  if (FPacingFile) FPacingFile->SetNotice(std::move(ANotice));
}

// Spaces transfers out in time. The web service allows one request per second from each
// machine, so every transport of the process shares one limiter (Shared()), and that one paces
// itself with the other processes of the user through a pacing file.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/http/KELO.Player.PacingFile.h"

class TPlayerRateLimiter {
 public:
  using TClock = std::chrono::steady_clock;

  // Paces the threads of this process only.
  explicit TPlayerRateLimiter(TClock::duration AInterval) noexcept : FInterval(AInterval) {}
  // Paces them together with every process that uses the same pacing file.
  TPlayerRateLimiter(TClock::duration AInterval, std::filesystem::path APacingFile)
      : FInterval(AInterval), FPacingFile(std::in_place, std::move(APacingFile)) {}
  TPlayerRateLimiter(const TPlayerRateLimiter&) = delete;
  TPlayerRateLimiter& operator=(const TPlayerRateLimiter&) = delete;

  // The process-wide limiter: one request per second, shared with the user's other processes
  // through TPlayerPacingFile::DefaultPath() (this process alone when there is none).
  static const std::shared_ptr<TPlayerRateLimiter>& Shared();

  // Blocks until the caller's turn and answers it: the first call goes at once, every later one
  // at least one interval after the turn before it, in this process and in the others sharing
  // the pacing file. Callers arriving together get consecutive turns; nobody holds a lock while
  // waiting.
  TClock::time_point Acquire();

  // No turn starts before ADelay from now (the service asked to retry later).
  void Postpone(TClock::duration ADelay);

  // Told, once, when the pacing file cannot be used and this process paces alone.
  void SetPacingNotice(TPlayerPacingFile::TNotice ANotice);

 private:
  const TClock::duration FInterval;
  std::optional<TPlayerPacingFile> FPacingFile;
  std::mutex FLock;
  TClock::time_point FNextTurn = TClock::time_point::min();
};

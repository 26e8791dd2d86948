// The web service's pacing shared by every process of the user: a small file holds the time of
// the next free turn, read and moved on under an advisory lock (flock). The lock is held only for
// that read and write, never while a process waits for its turn; the kernel drops it when its
// holder dies, and a lock not had within a bounded wait is given up, so nothing can deadlock.
#pragma once

#include <chrono>
#include <filesystem>

class TPlayerPacingFile {
 public:
  using TClock = std::chrono::system_clock;

  // How long a process waits for the lock before it paces itself alone.
  static constexpr std::chrono::milliseconds LockWait{2000};
  // A stored turn further ahead than this is taken for a damaged file or a clock set back.
  static constexpr std::chrono::seconds MaxAhead{120};

  explicit TPlayerPacingFile(std::filesystem::path APath) : FPath(std::move(APath)) {}

  // "kelo-host/web-pacing" in $XDG_RUNTIME_DIR, else in $XDG_CACHE_HOME, else in ~/.cache;
  // empty when none of them is known.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& Path() const noexcept { return FPath; }

  // The caller's turn: the later of AEarliest and the turn stored in the file, which then moves
  // to that turn plus AInterval. When the file cannot be used, AEarliest.
  TClock::time_point Reserve(TClock::time_point AEarliest, TClock::duration AInterval) const;
  // No turn before AUntil, for every process (an answer asked to retry later).
  void Postpone(TClock::time_point AUntil) const;

 private:
  std::filesystem::path FPath;
};

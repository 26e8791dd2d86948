// The web service's pacing shared by every process of the user: a small file holds the time of
// the next free turn, read and moved on under an advisory lock (flock). The lock is held only for
// that read and write, never while a process waits for its turn; the kernel drops it when its
// holder dies, and a lock not had within a bounded wait is given up, so nothing can deadlock.
// The file is the user's own: it is opened without following a link and without blocking, and
// used only when it is a regular file of this user in a folder of this user; otherwise the
// process paces alone, and says so once through its notice.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class TPlayerPacingFile {
 public:
  using TClock = std::chrono::system_clock;

  // How long a process waits for the lock before it paces itself alone.
  static constexpr std::chrono::milliseconds LockWait{2000};
  // A stored turn further ahead than this is taken for a damaged file or a clock set back.
  static constexpr std::chrono::seconds MaxAhead{120};

  using TNotice = std::function<void(const std::string&)>;

  // APath's folder is made (one level, for this user alone) when it is missing.
  explicit TPlayerPacingFile(std::filesystem::path APath) : FPath(std::move(APath)) {}

  // "kelo-host/web-pacing" in $XDG_RUNTIME_DIR, else in $XDG_CACHE_HOME, else in ~/.cache,
  // the first of them that is set and is a folder there (none is made); empty when none is.
  static std::filesystem::path DefaultPath();

  // Told, once, why the file is not used (a link, not the user's, no regular file).
  void SetNotice(TNotice ANotice);

  const std::filesystem::path& Path() const noexcept { return FPath; }

  // The caller's turn: the later of AEarliest and the turn stored in the file, which then moves
  // to that turn plus AInterval. When the file cannot be used, AEarliest.
  TClock::time_point Reserve(TClock::time_point AEarliest, TClock::duration AInterval) const;
  // No turn before AUntil, for every process (an answer asked to retry later).
  void Postpone(TClock::time_point AUntil) const;

 private:
  void Refused(const std::string& AWhy) const;

  std::filesystem::path FPath;
  TNotice FNotice;
  mutable std::atomic<bool> FNoticeGiven{false};
};

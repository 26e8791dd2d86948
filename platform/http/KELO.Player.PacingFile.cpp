/*
 * Keeps the next free turn in a small text file, as microseconds since the epoch, so that separate
 * processes can space out their requests. Reserve and Postpone each open and lock the file through
 * a TLockedFile, read the turn, perhaps write a later one, and unlock when that object goes out of
 * scope. Trouble with the file raises no error of its own: Reserve then answers the caller's own
 * time and Postpone does nothing.
 */
#include "platform/http/KELO.Player.PacingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace {

using TMicroseconds = std::chrono::microseconds;

constexpr auto LockPoll = std::chrono::milliseconds(5);

// The file open and locked for one read-and-write; unlocked and closed when it goes.
class TLockedFile {
 public:
  // Every failure leaves FHandle at -1, which Locked reports; a folder that cannot be made shows
  // up as a failed open.
  explicit TLockedFile(const std::filesystem::path& APath) {
    std::error_code Ignored;
    std::filesystem::create_directories(APath.parent_path(), Ignored);
    FHandle = ::open(APath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FHandle < 0) return;
    const auto Deadline = std::chrono::steady_clock::now() + TPlayerPacingFile::LockWait;
    // Tries without blocking so that the wait can be bounded: flock has no time-out of its own. A
    // lock held elsewhere or an interrupting signal means another try until the deadline; other
    // errors give up at once.
    while (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= Deadline) {
        Close();
        return;
      }
      std::this_thread::sleep_for(LockPoll);
    }
  }
  ~TLockedFile() { Close(); }
  TLockedFile(const TLockedFile&) = delete;
  TLockedFile& operator=(const TLockedFile&) = delete;

  bool Locked() const noexcept { return FHandle >= 0; }

  // The stored turn; the epoch for an empty or unreadable file.
  TPlayerPacingFile::TClock::time_point Read() const {
    char Text[32] = {};
    const ssize_t Count = ::pread(FHandle, Text, sizeof(Text) - 1, 0);
    // Beyond what the clock can hold, or before the epoch: no turn stored.
    constexpr long long Latest = std::chrono::duration_cast<TMicroseconds>(TPlayerPacingFile::TClock::duration::max()).count();
    long long Value = 0;
    // Count is tested first because a failed read gives -1, which must not be used as an end
    // pointer.
    if (Count <= 0 || std::from_chars(Text, Text + Count, Value).ec != std::errc() || Value < 0 || Value > Latest)
      Value = 0;
    return TPlayerPacingFile::TClock::time_point(TMicroseconds(Value));
  }

  void Write(TPlayerPacingFile::TClock::time_point ATurn) const {
    const std::string Text =
        std::to_string(std::chrono::duration_cast<TMicroseconds>(ATurn.time_since_epoch()).count()) + "\n";
    // Emptied first, or a shorter number would keep the tail of a longer one.
    if (::ftruncate(FHandle, 0) == 0) (void)!::pwrite(FHandle, Text.data(), Text.size(), 0);
  }

 private:
  void Close() noexcept {
    if (FHandle < 0) return;
    ::flock(FHandle, LOCK_UN);
    ::close(FHandle);
    // Makes a second Close harmless: the destructor also runs after the constructor has given up
    // and closed.
    FHandle = -1;
  }
  int FHandle = -1;
};

// The stored turn, unless it lies implausibly far ahead of now.
TPlayerPacingFile::TClock::time_point StoredTurn(const TLockedFile& AFile, TPlayerPacingFile::TClock::time_point ANow) {
  // A turn 121 seconds ahead is replaced by now, so a bad value cannot stall callers; one 119
  // seconds ahead is kept.
  const auto Stored = AFile.Read();
  return Stored > ANow + TPlayerPacingFile::MaxAhead ? ANow : Stored;
}

std::filesystem::path UnderFolderOf(const char* AVariable, const char* ASubfolder = "") {
  const char* Value = std::getenv(AVariable);
  // A variable set to empty text counts as unset.
  if (!Value || !*Value) return {};
  return std::filesystem::path(Value) / ASubfolder / "kelo-host" / "web-pacing";
}

}  // namespace

std::filesystem::path TPlayerPacingFile::DefaultPath() {
  for (const std::filesystem::path& Path : {UnderFolderOf("XDG_RUNTIME_DIR"), UnderFolderOf("XDG_CACHE_HOME"),
                                            UnderFolderOf("HOME", ".cache")})
    if (!Path.empty()) return Path;
  return {};
}

TPlayerPacingFile::TClock::time_point TPlayerPacingFile::Reserve(TClock::time_point AEarliest,
                                                                 TClock::duration AInterval) const {
  if (FPath.empty()) return AEarliest;
  const TLockedFile File(FPath);
  if (!File.Locked()) return AEarliest;
  // With AEarliest at 10.0 s, a stored turn of 10.4 s and an interval of 1 s, the caller gets 10.4
  // and the file moves to 11.4.
  const TClock::time_point Turn = std::max(AEarliest, StoredTurn(File, TClock::now()));
  File.Write(Turn + AInterval);
  return Turn;
}

void TPlayerPacingFile::Postpone(TClock::time_point AUntil) const {
  if (FPath.empty()) return;
  const TLockedFile File(FPath);
  if (!File.Locked()) return;
  // Only ever moves a plausible turn later, so a short delay cannot cancel a longer one.
  if (StoredTurn(File, TClock::now()) < AUntil) File.Write(AUntil);
}

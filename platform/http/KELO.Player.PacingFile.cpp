#include "platform/http/KELO.Player.PacingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Why a folder or file of the user's cannot be trusted with the pacing: empty when it can (a
// folder or a regular file, not a link, owned by this user).
std::string Untrusted(const struct stat& AStatus, bool AFolder) {
  if (S_ISLNK(AStatus.st_mode)) return "is a symbolic link";
  if (AFolder ? !S_ISDIR(AStatus.st_mode) : !S_ISREG(AStatus.st_mode))
    return AFolder ? "is no folder" : "is no regular file";
  if (AStatus.st_uid != ::geteuid()) return "belongs to another user";
  return {};
}

// The pacing file opened for reading and writing, never through a link, never blocking, and made
// (with its folder, one level) only inside a folder that is there. -1, and why, when it cannot be
// used.
int OpenPacingFile(const std::filesystem::path& APath, std::string& AWhy) {
  const std::filesystem::path Folder = APath.parent_path();
  struct stat Status {};
  if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  if (::lstat(Folder.c_str(), &Status) != 0) return -1;
  if (std::string Why = Untrusted(Status, true); !Why.empty()) {
    AWhy = "its folder " + Folder.string() + " " + Why;
    return -1;
  }
  const int Handle = ::open(APath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (Handle < 0) {
    if (errno == ELOOP) AWhy = "it is a symbolic link";
    return -1;
  }
  if (::fstat(Handle, &Status) != 0 || !(AWhy = Untrusted(Status, false)).empty()) {
    if (!AWhy.empty()) AWhy = "it " + AWhy;
    ::close(Handle);
    return -1;
  }
  return Handle;
}

// The file open and locked for one read-and-write; unlocked and closed when it goes.
class TLockedFile {
 public:
  TLockedFile(const std::filesystem::path& APath, std::string& AWhy) {
    FHandle = OpenPacingFile(APath, AWhy);
    if (FHandle < 0) return;
    const auto Deadline = std::chrono::steady_clock::now() + TPlayerPacingFile::LockWait;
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

// The pacing file under a folder that is there; empty when the variable or the folder is not.
std::filesystem::path UnderFolderOf(const char* AVariable, const char* ASubfolder = "") {
  const char* Value = std::getenv(AVariable);
  if (!Value || !*Value) return {};
  const std::filesystem::path Folder = std::filesystem::path(Value) / ASubfolder;
  std::error_code Ignored;
  if (!std::filesystem::is_directory(Folder, Ignored)) return {};
  return Folder / "kelo-host" / "web-pacing";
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
  std::string Why;
  const TLockedFile File(FPath, Why);
  Refused(Why);
  if (!File.Locked()) return AEarliest;
  const TClock::time_point Turn = std::max(AEarliest, StoredTurn(File, TClock::now()));
  File.Write(Turn + AInterval);
  return Turn;
}

void TPlayerPacingFile::Postpone(TClock::time_point AUntil) const {
  if (FPath.empty()) return;
  std::string Why;
  const TLockedFile File(FPath, Why);
  Refused(Why);
  if (!File.Locked()) return;
  if (StoredTurn(File, TClock::now()) < AUntil) File.Write(AUntil);
}

void TPlayerPacingFile::SetNotice(TNotice ANotice) { FNotice = std::move(ANotice); }

void TPlayerPacingFile::Refused(const std::string& AWhy) const {
  if (AWhy.empty() || FNoticeGiven.exchange(true)) return;
  if (FNotice) FNotice("the pacing file " + FPath.string() + " is not used: " + AWhy +
                       "; web requests are paced in this process alone");
}

#include "tools/kelo-host/KeloHost.Files.h"

#include <atomic>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.FileNames.h"

namespace {

// Large writes: a rip is one long sequential stream, and small writes cost more than the decode.
constexpr size_t OutputBufferSize = size_t{1} << 20;

std::string Text(const std::filesystem::path& Path) {
  const std::u8string UTF8 = Path.u8string();
  return std::string(UTF8.begin(), UTF8.end());
}

std::string Reason(int Error) { return std::strerror(Error); }

// What is at the path without following a final link: none, a link, a regular file, other.
std::filesystem::file_status StatusOf(const std::filesystem::path& Path) {
  std::error_code Ignored;
  return std::filesystem::symlink_status(Path, Ignored);
}

// The system's descriptor calls, by one name on both systems.
#if defined(_WIN32)
int SystemWrite(int Handle, const char* Data, size_t Size) { return _write(Handle, Data, static_cast<unsigned>(Size)); }
int64_t SystemSeek(int Handle, int64_t Offset, int Whence) { return _lseeki64(Handle, Offset, Whence); }
int SystemClose(int Handle) { return _close(Handle); }
#else
ssize_t SystemWrite(int Handle, const char* Data, size_t Size) { return write(Handle, Data, Size); }
int64_t SystemSeek(int Handle, int64_t Offset, int Whence) { return lseek(Handle, static_cast<off_t>(Offset), Whence); }
int SystemClose(int Handle) { return close(Handle); }
#endif

std::string KindOf(const std::filesystem::file_status& Status) { return KindText(Status.type()); }

// Something is at the .part's name that may be a rip's leftover (a file, or a link that goes);
// anything else there is no rip's, and raises.
bool LeftoverThere(const std::filesystem::path& Partial, const std::string& Final) {
  const std::filesystem::file_status Status = StatusOf(Partial);
  if (std::filesystem::is_regular_file(Status) || std::filesystem::is_symlink(Status)) return true;
  if (!std::filesystem::exists(Status)) return false;
  throw EKeloHostFailure{"cannot write " + Final + ": " + KindOf(Status) + " is in the way at " +
                         Text(Partial.filename())};
}

#if defined(_WIN32)
int CreateExclusive(const std::filesystem::path& Path) {
  return _wopen(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// The system refuses to remove a file another process has open, so a .part that goes was
// abandoned.
void RemoveAbandoned(const std::filesystem::path& Partial, const std::string& Final) {
  if (!LeftoverThere(Partial, Final)) return;
  std::error_code Error;
  if (!std::filesystem::remove(Partial, Error) && Error)
    throw EKeloHostFailure{"another rip is writing " + Final + " (" + Text(Partial.filename()) + " is in use)"};
}

int CreatePartial(const std::filesystem::path& Partial, const std::string& Final) {
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    const int Handle = CreateExclusive(Partial);
    if (Handle >= 0 || errno != EEXIST) return Handle;
    RemoveAbandoned(Partial, Final);
  }
  errno = EEXIST;
  return -1;
}

int OpenNullDevice(const std::filesystem::path& Path) { return _wopen(Path.c_str(), _O_WRONLY | _O_BINARY); }

// Removes the unfinished .part of this rip.
void DiscardPartial(int& Handle, const std::filesystem::path& Partial) {
  if (Handle >= 0) _close(std::exchange(Handle, -1));
  std::error_code Ignored;
  std::filesystem::remove(Partial, Ignored);
}

bool MoveIntoPlace(int& Handle, const std::filesystem::path& From, const std::filesystem::path& To, bool Replace,
                   int& Error) {
  if (_close(std::exchange(Handle, -1)) != 0) {
    Error = errno;
    return false;
  }
  if (MoveFileExW(From.c_str(), To.c_str(), Replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
  Error = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EIO;
  return false;
}
#else
// A .part is held under an advisory lock by the rip that writes it, from before it has the
// name until after it gave it up, so a .part that can be locked was left by a rip that ended.
// It is made under a private name, locked there and only then linked to its .part name: no
// other rip ever sees it unlocked.
int CreateLockedTemporary(const std::filesystem::path& Folder, std::filesystem::path& Temporary) {
  static std::atomic<unsigned> Counter{0};
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Temporary = Folder / (".kelo-host-" + std::to_string(getpid()) + "-" + std::to_string(Counter++) + ".tmp");
    const int Handle = open(Temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Handle < 0 && errno == EEXIST) continue;
    if (Handle >= 0 && flock(Handle, LOCK_EX | LOCK_NB) != 0) {
      const int Error = errno;
      close(Handle);
      unlink(Temporary.c_str());
      errno = Error;
      return -1;
    }
    return Handle;
  }
  errno = EEXIST;
  return -1;
}

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// The descriptor's file is the one at the .part's name.
bool HoldsName(int Handle, const std::filesystem::path& Partial) {
  struct stat Held {}, Named {};
  return fstat(Handle, &Held) == 0 && lstat(Partial.c_str(), &Named) == 0 && SameFile(Held, Named);
}

// Removes the .part a rip left behind; raises when its rip still writes it.
void RemoveAbandoned(const std::filesystem::path& Partial, const std::string& Final) {
  if (!LeftoverThere(Partial, Final)) return;
  // A link of that name goes, not its target.
  if (std::filesystem::is_symlink(StatusOf(Partial))) {
    unlink(Partial.c_str());
    return;
  }
  const int Handle = open(Partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Handle < 0) {
    if (errno == ENOENT) return;
    throw EKeloHostFailure{"cannot remove the unfinished " + Text(Partial) + ": " + Reason(errno)};
  }
  const bool Abandoned = flock(Handle, LOCK_EX | LOCK_NB) == 0;
  if (Abandoned && HoldsName(Handle, Partial)) unlink(Partial.c_str());
  close(Handle);
  if (!Abandoned) throw EKeloHostFailure{"another rip is writing " + Final + " (it holds " + Text(Partial.filename()) + ")"};
}

int CreatePartial(const std::filesystem::path& Partial, const std::string& Final) {
  const std::filesystem::path Folder = Partial.has_parent_path() ? Partial.parent_path() : ".";
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    std::filesystem::path Temporary;
    const int Handle = CreateLockedTemporary(Folder, Temporary);
    if (Handle < 0) return -1;
    const bool Linked = link(Temporary.c_str(), Partial.c_str()) == 0;
    const int Error = errno;
    unlink(Temporary.c_str());
    if (Linked) return Handle;
    close(Handle);
    errno = Error;
    if (Error != EEXIST) return -1;
    RemoveAbandoned(Partial, Final);
  }
  errno = EEXIST;
  return -1;
}

int OpenNullDevice(const std::filesystem::path& Path) { return open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); }

// Removes the unfinished .part of this rip, while it still holds it: once the lock is gone the
// name may belong to another rip.
void DiscardPartial(int& Handle, const std::filesystem::path& Partial) {
  if (Handle >= 0 && HoldsName(Handle, Partial)) unlink(Partial.c_str());
}

// Only the file this rip wrote takes the name, while the rip still holds it: a name taken
// meanwhile is not lost without Replace, and a link there is replaced, never followed. The
// handle stays open when the move fails, for DiscardPartial.
bool MoveIntoPlace(int& Handle, const std::filesystem::path& From, const std::filesystem::path& To, bool Replace,
                   int& Error) {
  if (!HoldsName(Handle, From)) {
    Error = ENOENT;
    return false;
  }
  if (!(Replace ? rename(From.c_str(), To.c_str()) == 0 : link(From.c_str(), To.c_str()) == 0)) {
    Error = errno;
    return false;
  }
  if (!Replace) unlink(From.c_str());
  if (close(std::exchange(Handle, -1)) != 0) {
    Error = errno;
    return false;
  }
  return true;
}
#endif

// Zero means no signal so far; a later signal overwrites an earlier one. The handler does nothing
// but this store, as little else is permitted inside a signal handler.
std::atomic<int> CaughtSignal{0};

extern "C" void NoteSignal(int Signal) { CaughtSignal.store(Signal, std::memory_order_relaxed); }

}  // namespace

std::string KindText(std::filesystem::file_type Type) {
  switch (Type) {
    case std::filesystem::file_type::regular: return "a file";
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::symlink: return "a symbolic link";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    default: return "something other than a file";
  }
}

void MakeFolder(const std::filesystem::path& Folder) {
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  // The outcome is judged by whether a folder is there, not by the error code, so a folder that
  // already existed counts as success.
  if (!std::filesystem::is_directory(Folder))
    throw EKeloHostFailure{"cannot make the folder " + Text(Folder) + ": " +
                           (Error ? Error.message() : std::string("a file of that name is in the way"))};
}

size_t FileNameLimit(const std::filesystem::path& Folder) {
#if defined(_WIN32)
  (void)Folder;
  return MAX_PATH - 5;  // 255 UTF-16 units for NTFS and FAT names
#else
  // pathconf needs a real path, so an empty folder is asked about as the current one. It returns
  // -1 both on error and when there is no fixed limit, and 255 is used then.
  const long Limit = pathconf(Folder.empty() ? "." : Folder.c_str(), _PC_NAME_MAX);
  return Limit > 0 ? static_cast<size_t>(Limit) : 255;
#endif
}

size_t FileNameUnits(std::u16string_view Name) {
#if defined(_WIN32)
  return Name.size();
#else
  size_t Bytes = 0;
  for (size_t Index = 0; Index < Name.size(); ++Index) {
    const char16_t Unit = Name[Index];
    const bool Pair = Unit >= 0xD800 && Unit <= 0xDBFF && Index + 1 < Name.size() && Name[Index + 1] >= 0xDC00 &&
                      Name[Index + 1] <= 0xDFFF;
    // Counts the UTF-8 length without converting: "Blé" is 1 + 1 + 2 = 4 bytes. A surrogate pair
    // is one character of 4 bytes, and the index then skips its second half.
    Bytes += Unit < 0x80 ? 1 : Unit < 0x800 ? 2 : Pair ? 4 : 3;
    if (Pair) ++Index;
  }
  return Bytes;
#endif
}

TKeloHostOutput::TKeloHostOutput(const std::filesystem::path& Final, bool Force) : FFinal(Final), FForce(Force) {
  if (FFinal == "-")
    OpenStandardOutput();
  else if (IsDevice(FFinal))
    OpenDevice();
  else
    OpenPartial();
  FSeekable = SystemSeek(FHandle, 0, SEEK_CUR) >= 0;
  FBuffer.reserve(OutputBufferSize);
}

bool TKeloHostOutput::IsDevice(const std::filesystem::path& Path) { return Path == KeloHostNullDevice; }

void TKeloHostOutput::OpenStandardOutput() {
  FStandardOutput = true;
  // What the program printed before goes first; from here on the audio is written past stdio.
  std::fflush(stdout);
#if defined(_WIN32)
  FHandle = _fileno(stdout);
  _setmode(FHandle, _O_BINARY);
#else
  FHandle = fileno(stdout);
#endif
}

void TKeloHostOutput::OpenDevice() {
  FHandle = OpenNullDevice(FFinal);
  if (FHandle < 0) Failed("cannot write");
}

void TKeloHostOutput::OpenPartial() {
#if defined(_WIN32)
  if (IsDeviceFileName(FFinal.filename().u16string()))
    throw EKeloHostFailure{"cannot write " + Text(FFinal) + ": Windows takes that name for a device, not a file"};
#endif
  const std::filesystem::file_status Status = StatusOf(FFinal);
  if (std::filesystem::is_directory(Status))
    throw EKeloHostFailure{"cannot write " + Text(FFinal) + ": a folder of that name is there"};
  const bool Taken = std::filesystem::exists(Status) || std::filesystem::is_symlink(Status);
  // Anything but a file (a FIFO, a device) is never opened: it could block or swallow the audio.
  const bool Special = Taken && !std::filesystem::is_regular_file(Status) && !std::filesystem::is_symlink(Status);
  if (Special && !FForce)
    throw EKeloHostFailure{"cannot write " + Text(FFinal) + ": " + KindOf(Status) +
                           " of that name is there (--force replaces it)"};
  if (Taken && !FForce) throw EKeloHostFailure{Text(FFinal) + " is already there (--force writes over it)"};
  FPartial = FFinal;
  FPartial += ".part";
  FHandle = CreatePartial(FPartial, Text(FFinal));
  if (FHandle < 0) {
    const int Error = errno;
    FPartial.clear();  // nothing of ours is there to remove
    throw EKeloHostFailure{"cannot create " + Text(FFinal) + ": " + Reason(Error)};
  }
}

TKeloHostOutput::~TKeloHostOutput() {
  if (!FCommitted && !FPartial.empty()) DiscardPartial(FHandle, FPartial);
  CloseFile();
}

void TKeloHostOutput::CloseFile() noexcept {
  // Setting the handle to -1 first makes a second call harmless. Standard output is let go but not
  // closed, as it belongs to the whole process.
  const int Handle = std::exchange(FHandle, -1);
  if (Handle >= 0 && !FStandardOutput) SystemClose(Handle);
}

void TKeloHostOutput::Write(const void* Data, size_t Size) {
  if (Size == 0) return;  // an empty chunk may come without a buffer
  const auto* Bytes = static_cast<const char*>(Data);
  // A piece as large as the buffer goes out as it is: copying it into the buffer first gains no
  // fewer writes.
  if (Size >= OutputBufferSize) {
    // What is already buffered has to go out first, or the large piece would overtake it.
    Flush();
    WriteAll(Bytes, Size);
    return;
  }
  FBuffer.insert(FBuffer.end(), Bytes, Bytes + Size);
  if (FBuffer.size() >= OutputBufferSize) Flush();
}

void TKeloHostOutput::Flush() {
  WriteAll(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
}

void TKeloHostOutput::WriteAll(const char* Data, size_t Size) {
  size_t Done = 0;
  while (Done < Size) {
    const auto Written = SystemWrite(FHandle, Data + Done, Size - Done);
    // A write can be cut short or interrupted by a signal, so the loop goes on from Done until
    // everything is out. A result of 0 counts as failure, as retrying it could loop forever.
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) Failed("cannot write");
    Done += static_cast<size_t>(Written);
  }
}

void TKeloHostOutput::Seek(int64_t Offset) {
  // Buffered bytes belong at the old position and have to be written before it changes.
  Flush();
  if (SystemSeek(FHandle, Offset, SEEK_SET) < 0) Failed("cannot write");
}

int64_t TKeloHostOutput::Tell() {
  Flush();
  const int64_t Offset = SystemSeek(FHandle, 0, SEEK_CUR);
  if (Offset < 0) Failed("cannot write");
  return Offset;
}

void TKeloHostOutput::Commit() {
  Flush();
  if (FStandardOutput) {
    CloseFile();
    FCommitted = true;
    return;
  }
  if (FPartial.empty()) {
    if (SystemClose(std::exchange(FHandle, -1)) != 0) Failed("cannot write");
    FCommitted = true;
    return;
  }
  int Error = 0;
  if (!MoveIntoPlace(FHandle, FPartial, FFinal, FForce, Error))
    throw EKeloHostFailure{Error == EEXIST ? Text(FFinal) +
                                                 " is already there: it appeared while this rip wrote it, and is kept "
                                                 "(--force writes over it)"
                                           : "cannot rename " + Text(FPartial) + " to its name: " + Reason(Error)};
  FCommitted = true;
}

void TKeloHostOutput::Failed(const char* What) {
#if !defined(_WIN32)
  // The reader of standard output went away: the program ends as a pipeline expects.
  if (FStandardOutput && errno == EPIPE) EndByInterrupt(SIGPIPE);
#endif
  throw EKeloHostFailure{std::string(What) + " " + (FStandardOutput ? std::string("standard output") : Text(FFinal)) +
                         ": " + Reason(errno)};
}

void CatchInterrupts() {
#if defined(_WIN32)
  std::signal(SIGINT, NoteSignal);
  std::signal(SIGTERM, NoteSignal);
#else
  struct sigaction Action {};
  Action.sa_handler = NoteSignal;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  sigaction(SIGHUP, &Action, nullptr);  // the terminal closed
  // A file past the size limit fails its write, and the rip cleans up as for any failed write.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void IgnoreBrokenPipe() {
#if !defined(_WIN32)
  // A reader that went away is noticed at the write, where the program can clean up first.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void FinishStandardOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
  const int Error = errno;
#if !defined(_WIN32)
  if (Error == EPIPE) EndByInterrupt(SIGPIPE);
#endif
  std::clearerr(stdout);
  throw EKeloHostFailure{"cannot write standard output: " + Reason(Error)};
}

void CheckInputFile(const std::filesystem::path& File, const std::string& What) {
  const std::string Where = What + " " + Text(File) + ": ";
#if defined(_WIN32)
  if (IsDeviceFileName(File.filename().u16string()))
    throw EKeloHostFailure{Where + "Windows takes that name for a device, not a file"};
#endif
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(File, Error);
  if (!std::filesystem::exists(Status)) throw EKeloHostFailure{Where + "no such file"};
  if (!std::filesystem::is_regular_file(Status)) throw EKeloHostFailure{Where + KindOf(Status) + " is there, not a file"};
}

bool IsFinishedFile(const std::filesystem::path& Path) { return std::filesystem::is_regular_file(StatusOf(Path)); }

int InterruptSignal() { return CaughtSignal.load(std::memory_order_relaxed); }

// Raising the signal with its default action lets the parent process see a death by signal rather
// than a plain exit. No destructors run from here on, so outputs have to be destroyed before the
// call or their ".part" files stay. If raise returns, the exit code follows the shell convention:
// SIGINT, 2, gives 130.
void EndByInterrupt(int Signal) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
  std::_Exit(128 + Signal);
}

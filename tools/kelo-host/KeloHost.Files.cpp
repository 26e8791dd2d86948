/*
 * Writes the program's audio output so that a finished file appears under its final name only when
 * it is complete. TKeloHostOutput picks standard output, a device or a ".part" file, gathers small
 * writes in a buffer, and on Commit closes the file and moves it into place; destroyed without a
 * Commit, it deletes the ".part". Errors from the system become EKeloHostFailure with the path and
 * the reason. Beside it stand the file-name limits of the system and a signal note that the
 * program polls, so an interrupt can unwind normally.
 */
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
#include <unistd.h>
#endif

#include "tools/kelo-host/KeloHost.Failure.h"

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

// Creation fails if anything has the name, so a file or link that turns up after the checks in
// OpenPartial is never written through. On Windows, binary mode keeps line-feed bytes in the audio
// from being expanded.
int CreateExclusive(const std::filesystem::path& Path) {
#if defined(_WIN32)
  return _wopen(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
#endif
}

// Neither creates nor truncates: it is meant for a device that already exists.
int OpenInPlace(const std::filesystem::path& Path) {
#if defined(_WIN32)
  return _wopen(Path.c_str(), _O_WRONLY | _O_BINARY);
#else
  return open(Path.c_str(), O_WRONLY | O_CLOEXEC);
#endif
}

// Renames over an existing name only when asked: a link there is replaced, never followed.
bool MoveIntoPlace(const std::filesystem::path& From, const std::filesystem::path& To, bool Replace, int& Error) {
#if defined(_WIN32)
  if (MoveFileExW(From.c_str(), To.c_str(), Replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
  // Windows errors are reduced to two errno values, so that Commit can test for EEXIST and print a
  // reason the same way on both systems.
  Error = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EIO;
  return false;
#else
  if (!Replace) {
    // link() fails when the name is taken, so a file that appeared meanwhile is not lost.
    if (link(From.c_str(), To.c_str()) == 0) {
      unlink(From.c_str());
      return true;
    }
    Error = errno;
    return false;
  }
  // rename puts the new file over the old name in one step, so that name never shows a
  // half-written file.
  if (rename(From.c_str(), To.c_str()) == 0) return true;
  Error = errno;
  return false;
#endif
}

// Zero means no signal so far; a later signal overwrites an earlier one. The handler does nothing
// but this store, as little else is permitted inside a signal handler.
std::atomic<int> CaughtSignal{0};

extern "C" void NoteSignal(int Signal) { CaughtSignal.store(Signal, std::memory_order_relaxed); }

}  // namespace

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

TKeloHostOutput::TKeloHostOutput(const std::filesystem::path& AFinal, bool AForce) : FFinal(AFinal), FForce(AForce) {
  if (FFinal == "-")
    OpenStandardOutput();
  else if (IsDevice(FFinal))
    OpenDevice();
  else
    OpenPartial();
  // Asking for the current position moves nothing and fails on a pipe, which tells whether Seek
  // and Tell can be used.
  FSeekable = SystemSeek(FHandle, 0, SEEK_CUR) >= 0;
  FBuffer.reserve(OutputBufferSize);
}

// A path that does not exist is no device and goes on to OpenPartial. Links are not followed, so a
// link to a device is treated as an ordinary name too.
bool TKeloHostOutput::IsDevice(const std::filesystem::path& Path) {
  if (Path == KeloHostNullDevice) return true;
  const std::filesystem::file_status Status = StatusOf(Path);
  return std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status) &&
         !std::filesystem::is_symlink(Status) && !std::filesystem::is_directory(Status);
}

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
  FHandle = OpenInPlace(FFinal);
  if (FHandle < 0) Failed("cannot write");
}

void TKeloHostOutput::OpenPartial() {
  const std::filesystem::file_status Status = StatusOf(FFinal);
  if (std::filesystem::is_directory(Status))
    throw EKeloHostFailure{"cannot write " + Text(FFinal) + ": a folder of that name is there"};
  const bool Taken = std::filesystem::exists(Status) || std::filesystem::is_symlink(Status);
  if (Taken && !FForce) throw EKeloHostFailure{Text(FFinal) + " is already there (--force writes over it)"};
  FPartial = FFinal;
  FPartial += ".part";
  // A .part is what an earlier rip left unfinished; a link of that name goes, not its target.
  const std::filesystem::file_status Leftover = StatusOf(FPartial);
  std::error_code Ignored;
  if (std::filesystem::is_regular_file(Leftover) || std::filesystem::is_symlink(Leftover))
    std::filesystem::remove(FPartial, Ignored);
  // A folder named like the ".part" file is not removed above, so creation fails here and the rip
  // stops.
  FHandle = CreateExclusive(FPartial);
  if (FHandle < 0) throw EKeloHostFailure{"cannot create " + Text(FFinal) + ": " + Reason(errno)};
}

// Closing comes before removal, since Windows does not delete a file opened this way while it is
// still open. For standard output and devices FPartial is empty, so nothing is removed.
TKeloHostOutput::~TKeloHostOutput() {
  CloseFile();
  if (!FCommitted && !FPartial.empty()) {
    std::error_code Ignored;
    std::filesystem::remove(FPartial, Ignored);
  }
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
  const int Handle = std::exchange(FHandle, -1);
  // A close can report a write error that was held back until now, so the result is checked before
  // the rename. The handle has already been given up, so the destructor does not close it again,
  // and with FCommitted still false it removes the ".part".
  if (SystemClose(Handle) != 0) Failed("cannot write");
  if (!FPartial.empty()) {
    int Error = 0;
    if (!MoveIntoPlace(FPartial, FFinal, FForce, Error))
      throw EKeloHostFailure{Error == EEXIST ? Text(FFinal) + " is already there (--force writes over it)"
                                             : "cannot rename " + Text(FPartial) + " to its name: " + Reason(Error)};
  }
  FCommitted = true;
}

void TKeloHostOutput::Failed(const char* What) {
  // Reads errno, so it has to be called straight after the failed system call.
  throw EKeloHostFailure{std::string(What) + " " + (FStandardOutput ? std::string("standard output") : Text(FFinal)) +
                         ": " + Reason(errno)};
}

void CatchInterrupts() {
#if defined(_WIN32)
  std::signal(SIGINT, NoteSignal);
  std::signal(SIGTERM, NoteSignal);
#else
  // The zeroed flags leave out SA_RESTART, so a blocking call can return EINTR when a signal
  // arrives; WriteAll retries in that case.
  struct sigaction Action {};
  Action.sa_handler = NoteSignal;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  // A reader that went away ends the rip with a write error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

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

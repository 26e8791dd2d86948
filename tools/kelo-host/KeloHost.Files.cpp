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

std::FILE* CreateExclusive(const std::filesystem::path& Path, int& Error) {
#if defined(_WIN32)
  const int Handle = _wopen(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* File = Handle < 0 ? nullptr : _fdopen(Handle, "wb");
#else
  const int Handle = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  std::FILE* File = Handle < 0 ? nullptr : fdopen(Handle, "wb");
#endif
  Error = errno;
  if (!File && Handle >= 0) {
#if defined(_WIN32)
    _close(Handle);
#else
    close(Handle);
#endif
  }
  return File;
}

std::FILE* OpenInPlace(const std::filesystem::path& Path) {
#if defined(_WIN32)
  return _wfopen(Path.c_str(), L"wb");
#else
  return std::fopen(Path.c_str(), "wb");
#endif
}

bool IsSeekable(std::FILE* File) {
#if defined(_WIN32)
  return _lseeki64(_fileno(File), 0, SEEK_CUR) >= 0;
#else
  return lseek(fileno(File), 0, SEEK_CUR) >= 0;
#endif
}

// Renames over an existing name only when asked: a link there is replaced, never followed.
bool MoveIntoPlace(const std::filesystem::path& From, const std::filesystem::path& To, bool Replace, int& Error) {
#if defined(_WIN32)
  if (MoveFileExW(From.c_str(), To.c_str(), Replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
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
  if (rename(From.c_str(), To.c_str()) == 0) return true;
  Error = errno;
  return false;
#endif
}

std::atomic<int> CaughtSignal{0};

extern "C" void NoteSignal(int Signal) { CaughtSignal.store(Signal, std::memory_order_relaxed); }

}  // namespace

void MakeFolder(const std::filesystem::path& Folder) {
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  if (!std::filesystem::is_directory(Folder))
    throw EKeloHostFailure{"cannot make the folder " + Text(Folder) + ": " +
                           (Error ? Error.message() : std::string("a file of that name is in the way"))};
}

size_t FileNameLimit(const std::filesystem::path& Folder) {
#if defined(_WIN32)
  (void)Folder;
  return MAX_PATH - 5;  // 255 UTF-16 units for NTFS and FAT names
#else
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
    Bytes += Unit < 0x80 ? 1 : Unit < 0x800 ? 2 : Pair ? 4 : 3;
    if (Pair) ++Index;
  }
  return Bytes;
#endif
}

TKeloHostOutput::TKeloHostOutput(const std::filesystem::path& AFinal, bool AForce) : FFinal(AFinal), FForce(AForce) {
  if (FFinal == "-") {
    FStandardOutput = true;
    FFile = stdout;
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
  } else {
    const std::filesystem::file_status Status = StatusOf(FFinal);
    const bool Taken = std::filesystem::exists(Status) || std::filesystem::is_symlink(Status);
    std::error_code Ignored;
    const bool Device = FFinal == KeloHostNullDevice || (Taken && !std::filesystem::is_regular_file(Status) &&
                                                         !std::filesystem::is_symlink(Status) &&
                                                         !std::filesystem::is_directory(Status));
    if (Device) {
      FFile = OpenInPlace(FFinal);  // a device
      if (!FFile) Failed("cannot write");
    } else {
      if (std::filesystem::is_directory(Status))
        throw EKeloHostFailure{"cannot write " + Text(FFinal) + ": a folder of that name is there"};
      if (Taken && !FForce)
        throw EKeloHostFailure{Text(FFinal) + " is already there (--force writes over it)"};
      FPartial = FFinal;
      FPartial += ".part";
      // A .part is what an earlier rip left unfinished; a link of that name goes, not its target.
      if (std::filesystem::is_regular_file(StatusOf(FPartial)) || std::filesystem::is_symlink(StatusOf(FPartial)))
        std::filesystem::remove(FPartial, Ignored);
      int Error = 0;
      FFile = CreateExclusive(FPartial, Error);
      if (!FFile) throw EKeloHostFailure{"cannot create " + Text(FFinal) + ": " + Reason(Error)};
    }
  }
  FSeekable = IsSeekable(FFile);
  FBuffer.resize(OutputBufferSize);
  std::setvbuf(FFile, FBuffer.data(), _IOFBF, FBuffer.size());
}

TKeloHostOutput::~TKeloHostOutput() {
  CloseFile();
  if (!FCommitted && !FPartial.empty()) {
    std::error_code Ignored;
    std::filesystem::remove(FPartial, Ignored);
  }
}

void TKeloHostOutput::CloseFile() noexcept {
  std::FILE* File = std::exchange(FFile, nullptr);
  if (!File) return;
  if (FStandardOutput) {
    std::fflush(File);
    std::setvbuf(File, nullptr, _IOLBF, BUFSIZ);
  } else {
    std::fclose(File);
  }
}

void TKeloHostOutput::Write(const void* Data, size_t Size) {
  if (Size == 0) return;  // an empty chunk may come without a buffer
  if (std::fwrite(Data, 1, Size, FFile) != Size) Failed("cannot write");
}

void TKeloHostOutput::Seek(int64_t Offset) {
#if defined(_WIN32)
  const int Result = _fseeki64(FFile, Offset, SEEK_SET);
#else
  const int Result = fseeko(FFile, static_cast<off_t>(Offset), SEEK_SET);
#endif
  if (Result != 0) Failed("cannot write");
}

int64_t TKeloHostOutput::Tell() {
#if defined(_WIN32)
  const int64_t Offset = _ftelli64(FFile);
#else
  const int64_t Offset = ftello(FFile);
#endif
  if (Offset < 0) Failed("cannot write");
  return Offset;
}

void TKeloHostOutput::Commit() {
  if (std::fflush(FFile) != 0) Failed("cannot write");
  if (FStandardOutput) {
    CloseFile();
    FCommitted = true;
    return;
  }
  std::FILE* File = std::exchange(FFile, nullptr);
  if (std::fclose(File) != 0) Failed("cannot write");
  if (!FPartial.empty()) {
    int Error = 0;
    if (!MoveIntoPlace(FPartial, FFinal, FForce, Error))
      throw EKeloHostFailure{Error == EEXIST ? Text(FFinal) + " is already there (--force writes over it)"
                                             : "cannot rename " + Text(FPartial) + " to its name: " + Reason(Error)};
  }
  FCommitted = true;
}

void TKeloHostOutput::Failed(const char* What) {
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
  // A reader that went away ends the rip with a write error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

int InterruptSignal() { return CaughtSignal.load(std::memory_order_relaxed); }

void EndByInterrupt(int Signal) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
  std::_Exit(128 + Signal);
}

// Files as a rip writes them: never half a file under its final name, never over a file that is
// there unless asked, never through a link planted at the final name.
//
// Apart from the rest of kelo-host because it needs the system's headers, which clash with the
// player interface's declarations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// What a kind of file is, in words for a message: "a FIFO", "a folder", "a device".
std::string KindText(std::filesystem::file_type Type);

// Makes the folder with its parents unless it is there; raises when it cannot be a folder.
void MakeFolder(const std::filesystem::path& Folder);

// The longest file name the folder's file system takes, in its units: bytes of UTF-8 on POSIX
// systems, UTF-16 code units on Windows.
size_t FileNameLimit(const std::filesystem::path& Folder);
// The length of a name in those units.
size_t FileNameUnits(std::u16string_view Name);

// Where output goes to nowhere.
#if defined(_WIN32)
constexpr const char* KeloHostNullDevice = "NUL";
#else
constexpr const char* KeloHostNullDevice = "/dev/null";
#endif

// One output of a rip. A regular file is written as NAME.part, exclusively and not through a
// link, and renamed to NAME by Commit(); until then nothing is at NAME, and a failure or an
// interruption removes NAME.part again. Each rip holds its own .part (under a lock natively,
// open on Windows) and removes only a .part no running rip holds; only the file it wrote takes
// the name. A name held by anything but a file (a FIFO, a device) is never opened: refused, or
// replaced with --force. "-" is standard output; KeloHostNullDevice is written in place.
class TKeloHostOutput {
 public:
  // Raises EKeloHostFailure when the file is there and Force is false, or cannot be made.
  TKeloHostOutput(const std::filesystem::path& Final, bool Force);
  TKeloHostOutput(const TKeloHostOutput&) = delete;
  TKeloHostOutput& operator=(const TKeloHostOutput&) = delete;
  ~TKeloHostOutput();

  const std::filesystem::path& Path() const { return FFinal; }
  bool Seekable() const { return FSeekable; }
  bool IsStandardOutput() const { return FStandardOutput; }
  // Each raises EKeloHostFailure with the system's reason.
  void Write(const void* Data, size_t Size);
  void Seek(int64_t Offset);
  int64_t Tell();
  // Everything written reaches the file, which then takes its final name.
  void Commit();

 private:
  static bool IsDevice(const std::filesystem::path& Path);
  void OpenStandardOutput();
  void OpenDevice();
  void OpenPartial();
  [[noreturn]] void Failed(const char* What);
  void Flush();
  void WriteAll(const char* Data, size_t Size);
  void CloseFile() noexcept;

  std::filesystem::path FFinal;
  std::filesystem::path FPartial;  // empty when written in place
  int FHandle = -1;  // the system's descriptor: a rip writes past stdio, in large pieces
  std::vector<char> FBuffer;  // what is written waits here for one large write
  bool FSeekable = false;
  bool FStandardOutput = false;
  bool FForce = false;
  bool FCommitted = false;
};

// Ctrl-C, SIGTERM and SIGHUP end a rip cleanly: the handlers only note the signal, the rip stops
// at its next read and removes what it had not finished. A file that outgrows the size limit
// fails its write instead of ending the program.
void CatchInterrupts();
// A closed pipe on standard output is noticed where it is written; the program then ends as
// SIGPIPE would have ended it, without a message.
void IgnoreBrokenPipe();
// Flushes standard output: a closed pipe ends the program as above, any other failure raises
// EKeloHostFailure ("cannot write standard output: ...").
void FinishStandardOutput();
// The file a user named as input (drives, web answers) can be read without blocking: it is there,
// it is a file (a link to one counts), and on Windows its name is no device's ("nul.drives").
// Raises EKeloHostFailure "WHAT FILE: the reason" (exit status 1).
void CheckInputFile(const std::filesystem::path& File, const std::string& What);
// A regular file (not a link) is at the path.
bool IsFinishedFile(const std::filesystem::path& Path);
// The signal that arrived, or 0.
int InterruptSignal();
// Ends the program as that signal would have (the shell sees the interruption).
[[noreturn]] void EndByInterrupt(int Signal);

// kelo-host: the command-line player. It loads the plugin module as the player does, starts it
// with the player stand-in's core and runs one command against what the plugin registered.
//
// Each command lives in a file of its own (Command.<Name>.cpp) and registers itself with
// KELO_HOST_COMMAND; main() finds it by name. What several commands share lives in the
// KeloHost.<Topic>.cpp files declared here.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loader/KeloModule.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiPlugin.h"

// Exit codes.
constexpr int KeloHostExitOK = 0;
constexpr int KeloHostExitFailed = 1;  // the command ran and failed (no drive, no disc, bad URI, ...)
constexpr int KeloHostExitUsage = 2;   // wrong arguments
constexpr int KeloHostExitModule = 3;  // the plugin could not be loaded or started

// A failure that ends the program with a message and an exit code (inside kelo-host only).
struct EKeloHostFailure {
  std::string Message;
  int ExitCode = KeloHostExitFailed;
};

// ---- Options (KeloHost.Options.cpp) ----------------------------------------------------------

struct TKeloHostOptions {
  std::string ModulePath;                // --module FILE (default: the plugin built beside kelo-host)
  std::vector<std::string> DrivesFiles;  // --drives FILE: simulated drives to mount
  std::vector<std::string> Images;       // --image FILE.cue: disc images to mount as drives
  bool Demo = false;                     // --demo: the built-in demo drives
  std::string ProfileDir;                // --profile DIR (empty: DefaultProfileFolder())
  bool Offline = false;                  // --offline: no HTTP client service
  std::string WebOrigin;                 // --web-origin URL: the web service's requests go there
  std::string WebAnswers;                // --web-answers FILE: answer web requests from local files
  bool Help = false;                     // --help
};

// Takes the options off the front of Args (the command and its arguments stay); raises
// EKeloHostFailure with KeloHostExitUsage on a bad option.
TKeloHostOptions ParseOptions(std::vector<std::string>& Args);

// Where the player's profile lives when --profile is not given: $XDG_DATA_HOME/kelo-host/ (or
// ~/.local/share/kelo-host/), %APPDATA%\kelo-host\ on Windows. Raises when neither is known.
std::filesystem::path DefaultProfileFolder();

// ---- Drive sources (KeloHost.DriveSources.cpp) -----------------------------------------------

// Mounts what the options ask for in the BASS stand-in before the plugin starts: the demo
// drives, description files, disc images, else (natively) the machine's own drives.
void MountDriveSources(const TKeloHostOptions& Options);
// The demo description installed beside the program.
std::filesystem::path DemoDrivesFile();

// ---- Web (KeloHost.Web.cpp) ------------------------------------------------------------------

// Sets up the player's HTTP client service as the options say: absent, answered from local
// files, the real transport (natively), or the canned client that knows no answer (Win32).
void ConfigureWeb(TPlayerCore& Core, const TKeloHostOptions& Options);
// Whether this build carries a real HTTP transport.
bool HasNetworkTransport();

// ---- The session (KeloHost.cpp) --------------------------------------------------------------

// The loaded, started plugin and the stand-in core it talks to.
class TKeloHostSession {
 public:
  // Loads and starts the plugin; on failure Ready() is false and Error() says why.
  explicit TKeloHostSession(const TKeloHostOptions& Options);
  ~TKeloHostSession();  // shuts the plugin down and releases everything before unloading

  bool Ready() const { return static_cast<bool>(FPlugin); }
  const std::string& Error() const { return FError; }
  IKELOPlugin* Plugin() const { return FPlugin.Get(); }
  TPlayerCore& Core() const { return *FCore.Get(); }
  HRESULT StartupResult() const { return FStartupResult; }
  const std::filesystem::path& ProfileFolder() const { return FProfileFolder; }

  // The first object registered under ServiceIID that answers I, or empty.
  template <class I>
  TKELOPtr<I> Extension(const TGUID& ServiceIID) const {
    for (const TKELOPtr<IUnknown>& Object : FCore->Extensions(ServiceIID))
      if (TKELOPtr<I> Found = Object.Query<I>()) return Found;
    return {};
  }
  // The first AddService object that answers I, or empty.
  template <class I>
  TKELOPtr<I> Service() const {
    for (const TKELOPtr<IUnknown>& Object : FCore->Services())
      if (TKELOPtr<I> Found = Object.Query<I>()) return Found;
    return {};
  }

 private:
  std::unique_ptr<TKeloModule> FModule;
  TKELOPtr<TPlayerCore> FCore;
  TKELOPtr<IKELOPlugin> FPlugin;
  HRESULT FStartupResult = S_OK;
  std::filesystem::path FProfileFolder;
  std::string FError;
};

// ---- Commands (KeloHost.cpp) -----------------------------------------------------------------

struct TKeloHostCommand {
  const char* Name;
  const char* Usage;    // arguments after the name, e.g. "URI FILE.wav"
  const char* Summary;  // one line for the help
  int (*Run)(TKeloHostSession& Session, const std::vector<std::string>& Args);
};

class TKeloHostCommands {
 public:
  static bool Add(const TKeloHostCommand& Command);
  static const TKeloHostCommand* Find(const std::string& Name);
  static std::vector<TKeloHostCommand> All();  // sorted by name
};

#define KELO_HOST_COMMAND_JOIN2(A, B) A##B
#define KELO_HOST_COMMAND_JOIN(A, B) KELO_HOST_COMMAND_JOIN2(A, B)
// KELO_HOST_COMMAND("rip", "URI FILE.wav", "decode a track to a WAV file", RunRip);
#define KELO_HOST_COMMAND(Name, Usage, Summary, Run)                        \
  [[maybe_unused]] static const bool KELO_HOST_COMMAND_JOIN(KeloHostCommand, __LINE__) = \
      TKeloHostCommands::Add(TKeloHostCommand{Name, Usage, Summary, Run})

// Shared output helpers.
std::string HostText(std::u16string_view Text);  // UTF-8 for the terminal
std::string IIDText(const TGUID& IID);           // the identifier's ASCII text, e.g. "KELOSrvCDDA"
std::string ResultText(HRESULT Result);          // "0x80004005"
int Fail(const std::string& Message, int Code = KeloHostExitFailed);  // prints "kelo-host: ..." to stderr
// A path from UTF-8 text (the program's arguments are UTF-8 on every platform) and back.
std::filesystem::path PathOf(const std::string& UTF8);
std::string PathText(const std::filesystem::path& Path);

// ---- Drives and discs (KeloHost.Discs.cpp) ---------------------------------------------------

struct TKeloHostDrive {
  int32_t Index;         // BASSCD's drive index
  char16_t Letter;       // upper case
  std::u16string Name;   // the friendly name, "[D:] Maker: Product"
};

// The drives the plugin's CD audio service lists, in its order.
std::vector<TKeloHostDrive> ListDrives(TKeloHostSession& Session);

// The drive letter of an argument such as D, d, D: or D:\ ; empty for anything else.
std::optional<char16_t> DriveLetterArgument(const std::string& Argument);

// The drive with that letter; raises "there is no drive X:" when the service lists none.
TKeloHostDrive FindDrive(TKeloHostSession& Session, char16_t Letter);

// The track URIs of the disc in the drive, as the CD audio service lists them; raises when the
// drive is empty or its disc holds no audio track.
std::vector<std::u16string> DiscTrackURIs(TKeloHostSession& Session, const TKeloHostDrive& Drive);

// What the track-info provider tells about one track, read back from the stand-in file-info
// object it filled, exactly as the player asks (GetFileInfo with the track URI).
struct TKeloHostTrackInfo {
  std::u16string URI;
  HRESULT Result = E_FAIL;
  std::u16string Number;  // the track number property, "4"
  int64_t Bytes = 0;      // the file size property
  std::u16string Title, Artist, Album, AlbumArtist, Date, Genre;
  bool Named = false;     // a source knew the track (the album properties were written)
};
TKeloHostTrackInfo ReadTrackInfo(TKeloHostSession& Session, const std::u16string& URI);

// "m:ss" of a length in bytes of CD audio (176400 bytes a second), rounded to the second.
std::string DurationText(int64_t Bytes);

// ---- Ripping (KeloHost.Rip.cpp) --------------------------------------------------------------

// Progress on the terminal: a bar for the track, and one for the disc when several tracks go.
class TKeloHostProgress {
 public:
  // Disabled unless stderr is a terminal. Total bytes of all tracks (0: one track, no disc bar).
  explicit TKeloHostProgress(int64_t ADiscBytes = 0);
  void StartTrack(const std::string& AName, int64_t ABytes);
  void Show(int64_t ATrackDone);
  void FinishTrack();

 private:
  void Draw(int64_t ATrackDone);
  bool FEnabled;
  int64_t FDiscBytes;
  int64_t FDiscDone = 0;
  int64_t FTrackBytes = 0;
  std::string FTrackName;
  int FShown = -1;
};

struct TKeloHostRipResult {
  int64_t Bytes;  // audio bytes written
  int32_t SampleRate, Channels, SampleFormat;
};

// Decodes a track through the plugin's registered decoder factory exactly as the player does
// (format, size, reads of the player's buffer size until 0) into a WAV file at Output; raises
// EKeloHostFailure with a clear message (the file is removed when it was left incomplete).
TKeloHostRipResult RipTrack(TKeloHostSession& Session, const std::u16string& URI,
                            const std::filesystem::path& Output, TKeloHostProgress& Progress);

// The summary line of a rip: "FILE: 352800 bytes of audio, 44100 Hz, 2 channels, 16-bit, 0:02".
std::string RipSummary(const std::filesystem::path& Output, const TKeloHostRipResult& Result);

// Makes the folder with its parents unless it is there; raises when it cannot be a folder.
void MakeFolder(const std::filesystem::path& Folder);

// "04 - Title.wav": the number with two digits, the title with the characters that file
// systems refuse (\ / : * ? " < > |, control characters) replaced by "_", and no trailing dot
// or blank; "04.wav" for an empty title.
std::u16string TrackFileName(int32_t Number, std::u16string_view Title);

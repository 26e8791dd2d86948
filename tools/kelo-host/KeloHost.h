// kelo-host: the command-line player. It loads the plugin module as the player does, starts it
// with the player stand-in's core and runs one command against what the plugin registered.
//
// Each command lives in a file of its own (Command.<Name>.cpp) and registers itself with
// KELO_HOST_COMMAND; main() finds it by name.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/loader/KeloModule.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiPlugin.h"

struct TKeloHostOptions {
  std::string ModulePath;   // --module FILE (default: the plugin built beside kelo-host)
  std::string DrivesFile;   // --drives FILE: simulated drives to mount
  std::string ProfileDir;   // --profile DIR: the player's profile folder
  bool Offline = false;     // --offline: no HTTP client service
};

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
  std::string FError;
};

// Exit codes.
constexpr int KeloHostExitOK = 0;
constexpr int KeloHostExitFailed = 1;  // the command ran and failed (no disc, bad URI, ...)
constexpr int KeloHostExitUsage = 2;   // wrong arguments
constexpr int KeloHostExitModule = 3;  // the plugin could not be loaded or started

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
int Fail(const std::string& Message, int Code = KeloHostExitFailed);  // prints "kelo-host: ..." to stderr

// The commands: each lives in a file of its own (Command.<Name>.cpp) and registers itself with
// KELO_HOST_COMMAND; main() finds it by name.
#pragma once

#include <string>
#include <vector>

class TKeloHostSession;

struct TKeloHostCommand {
  const char* Name;
  const char* Usage;    // arguments after the name, e.g. "URI FILE.wav"
  const char* Summary;  // one line for the help
  int (*Run)(TKeloHostSession& Session, const std::vector<std::string>& Args);
  const char* Details = "";  // more lines for "COMMAND --help"
  // The command starts the session itself, and only when it needs the plugin (main() starts it
  // for every other command).
  bool StartsSessionItself = false;
};

class TKeloHostCommands {
 public:
  static bool Add(const TKeloHostCommand& Command);
  static const TKeloHostCommand* Find(const std::string& Name);
  static std::vector<TKeloHostCommand> All();  // sorted by name
};

#define KELO_HOST_COMMAND_JOIN2(A, B) A##B
#define KELO_HOST_COMMAND_JOIN(A, B) KELO_HOST_COMMAND_JOIN2(A, B)
// KELO_HOST_COMMAND("rip", "URI FILE.wav", "decode a track to a WAV file", RunRip[, "details"]);
#define KELO_HOST_COMMAND(Name, Usage, Summary, ...)                                       \
  [[maybe_unused]] static const bool KELO_HOST_COMMAND_JOIN(KeloHostCommand, __LINE__) = \
      TKeloHostCommands::Add(TKeloHostCommand{Name, Usage, Summary, __VA_ARGS__})

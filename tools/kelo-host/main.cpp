// kelo-host [options] COMMAND [ARGS...]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bass/KELOSimControl.h"
#include "tools/kelo-host/KeloHost.h"

namespace {

void PrintHelp(FILE* Out) {
  std::fprintf(Out,
               "usage: kelo-host [options] COMMAND [ARGS...]\n"
               "Loads the kelo_cdda plugin as the player does and runs one command.\n\n"
               "options:\n"
               "  --module FILE   the plugin module (default: the one beside kelo-host)\n"
               "  --drives FILE   mount the simulated drives a description file lists\n"
               "  --profile DIR   the player's profile folder (where CDDB.db lives)\n"
               "  --offline       run without the player's HTTP client\n\n"
               "commands:\n");
  for (const TKeloHostCommand& Command : TKeloHostCommands::All()) {
    const std::string Left = std::string(Command.Name) + (*Command.Usage ? " " : "") + Command.Usage;
    std::fprintf(Out, "  %-24s %s\n", Left.c_str(), Command.Summary);
  }
}

// Takes the options off the front of the arguments; false on a bad option.
bool ParseOptions(std::vector<std::string>& Args, TKeloHostOptions& Options, std::string& Error) {
  while (!Args.empty() && Args.front().rfind("--", 0) == 0) {
    const std::string Option = Args.front();
    Args.erase(Args.begin());
    auto Value = [&](std::string& Into) {
      if (Args.empty()) {
        Error = Option + " needs a value";
        return false;
      }
      Into = Args.front();
      Args.erase(Args.begin());
      return true;
    };
    if (Option == "--module") {
      if (!Value(Options.ModulePath)) return false;
    } else if (Option == "--drives") {
      if (!Value(Options.DrivesFile)) return false;
    } else if (Option == "--profile") {
      if (!Value(Options.ProfileDir)) return false;
    } else if (Option == "--offline") {
      Options.Offline = true;
    } else if (Option == "--help") {
      Args.insert(Args.begin(), "help");
      return true;
    } else {
      Error = "unknown option " + Option;
      return false;
    }
  }
  return true;
}

bool MountDrives(const std::string& File) {
  char Error[512] = {};
  if (KELOSim_LoadDescriptionFile(File.c_str(), Error, sizeof Error)) return true;
  Fail(std::string("cannot mount drives: ") + Error);
  return false;
}

}  // namespace

int main(int ArgCount, char** ArgValues) {
  std::vector<std::string> Args(ArgValues + 1, ArgValues + ArgCount);
  TKeloHostOptions Options;
  std::string Error;
  if (!ParseOptions(Args, Options, Error)) {
    Fail(Error, KeloHostExitUsage);
    PrintHelp(stderr);
    return KeloHostExitUsage;
  }
  if (Args.empty() || Args.front() == "help") {
    PrintHelp(stdout);
    return Args.empty() ? KeloHostExitOK : KeloHostExitOK;
  }
  const TKeloHostCommand* Command = TKeloHostCommands::Find(Args.front());
  if (!Command) {
    Fail("unknown command " + Args.front(), KeloHostExitUsage);
    PrintHelp(stderr);
    return KeloHostExitUsage;
  }
  Args.erase(Args.begin());

  if (!Options.DrivesFile.empty() && !MountDrives(Options.DrivesFile)) return KeloHostExitFailed;
  TKeloHostSession Session(Options);
  if (!Session.Ready()) return Fail(Session.Error(), KeloHostExitModule);
  return Command->Run(Session, Args);
}

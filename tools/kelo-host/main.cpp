// kelo-host [options] COMMAND [ARGS...]
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kelo-host/KeloHost.Arguments.h"
#include "tools/kelo-host/KeloHost.h"

namespace {

void PrintHelp(FILE* Out) {
  std::fprintf(Out,
               "usage: kelo-host [options] COMMAND [ARGS...]\n"
               "Loads the kelo_cdda plugin as the player does and runs one command.\n\n"
               "commands:\n");
  for (const TKeloHostCommand& Command : TKeloHostCommands::All()) {
    const std::string Left = std::string(Command.Name) + (*Command.Usage ? " " : "") + Command.Usage;
    std::fprintf(Out, "  %-26s %s\n", Left.c_str(), Command.Summary);
  }
  std::fprintf(Out,
               "\noptions:\n"
               "  --demo               mount the built-in demo drives D and E\n"
               "  --drives FILE        mount the simulated drives a description file lists\n"
               "  --image FILE.cue     mount a disc image as a drive (repeatable)\n"
               "                       without these: %s\n"
               "  --profile DIR        the player's profile folder, where CDDB.db lives\n"
               "                       (default: %s)\n"
               "  --offline            run without the player's HTTP client: no web service\n"
               "  --web-origin URL     send the web service's requests to URL (scheme, host, port)\n"
               "  --web-answers FILE   answer web requests from local files: FILE lists \"URL FILE\" lines\n"
               "  --module FILE        the plugin module (default: the one beside kelo-host)\n"
               "%s"
               "\nexamples:\n"
               "  kelo-host --demo tracks D\n"
               "  kelo-host --demo rip 'D:\\AudioCD:04.cda' track.wav\n"
               "  kelo-host rip D ~/Music/disc\n",
#if defined(_WIN32)
               "no drive (this build sees no real drive)",
               "%APPDATA%\\kelo-host\\",
               "\nThis Win32 build has no network transport (nor --web-origin): web requests fail\n"
               "and the plugin goes off line, unless --web-answers answers them.\n"
#else
               "the machine's own drives",
               "$XDG_DATA_HOME/kelo-host/, else ~/.local/share/kelo-host/",
               ""
#endif
  );
}

int Run(std::vector<std::string> Args) {
  const TKeloHostOptions Options = ParseOptions(Args);
  if (Options.Help || Args.empty() || Args.front() == "help") {
    PrintHelp(stdout);
    return KeloHostExitOK;
  }
  const TKeloHostCommand* Command = TKeloHostCommands::Find(Args.front());
  if (!Command) {
    Fail("unknown command " + Args.front() + " (kelo-host alone lists the commands)", KeloHostExitUsage);
    return KeloHostExitUsage;
  }
  Args.erase(Args.begin());

  MountDriveSources(Options);
  TKeloHostSession Session(Options);
  if (!Session.Ready()) return Fail(Session.Error(), KeloHostExitModule);
  // "plugin" shows what a failed start-up left registered; every other command needs all of it.
  if (Failed(Session.StartupResult()) && std::string(Command->Name) != "plugin")
    return Fail("the plugin did not start (" + ResultText(Session.StartupResult()) +
                    "): can it keep CDDB.db in the profile folder " + PathText(Session.ProfileFolder()) + "?",
                KeloHostExitModule);
  return Command->Run(Session, Args);
}

}  // namespace

int main(int ArgCount, char** ArgValues) {
  try {
    return Run(ProgramArguments(ArgCount, ArgValues));
  } catch (const EKeloHostFailure& Failure) {
    return Fail(Failure.Message, Failure.ExitCode);
  } catch (const std::exception& Error) {
    return Fail(Error.what());
  }
}

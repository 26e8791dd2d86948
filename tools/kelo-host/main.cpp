// kelo-host [options] COMMAND [ARGS...]
#include <cstdio>
#include <string>
#include <vector>

#include "KeloVersion.h"
#include "tools/kelo-host/KeloHost.Arguments.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.DriveSources.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Options.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Turns the program's arguments into one command run and an exit code. main passes the arguments
// to Run, which parses the options and answers version and help requests before any drive is
// mounted or session built. For a real command it looks up the name, mounts the drive sources,
// creates the session and hands over the arguments that are left. Errors reach main as exceptions
// or come back as codes from Fail, and main sends both through EndWith.
std::string CommandLine(const TKeloHostCommand& Command) {
  // Usage may be empty but not null, as its first character decides whether a blank follows the
  // name.
  return std::string(Command.Name) + (*Command.Usage ? " " : "") + Command.Usage;
}

void PrintHelp(FILE* Out) {
  std::fprintf(Out,
               "usage: kelo-host [options] COMMAND [ARGS...]\n"
               "Loads the kelo_cdda plugin as the player does and runs one command.\n\n"
               "commands:\n");
  // A long command line puts its summary on a line of its own, so the help fits 80 columns.
  constexpr int Column = 26;
  for (const TKeloHostCommand& Command : TKeloHostCommands::All()) {
    const std::string Line = CommandLine(Command);
    // A line of 26 characters still shares its row. From 27 on, the padded empty string puts the
    // summary after 29 blanks (2 + 26 + 1), level with the others.
    if (Line.size() > Column)
      std::fprintf(Out, "  %s\n  %-*s %s\n", Line.c_str(), Column, "", Command.Summary);
    else
      std::fprintf(Out, "  %-*s %s\n", Column, Line.c_str(), Command.Summary);
  }
  // Run handles "help" itself, before the lookup, so its row is written by hand.
  std::fprintf(Out, "  %-*s %s\n", Column, "help COMMAND", "the help of one command (or: COMMAND --help)");
  std::fprintf(Out, "\noptions (before, between or after the command's arguments):\n%s", OptionsHelp().c_str());
  // This text is a format string, so "%%n" prints as "%n". The platform branch must supply exactly
  // three strings, in the order of the three "%s".
  std::fprintf(Out,
               "\nWithout --demo, --drives or --image: %s.\n"
               "The profile folder defaults to\n  %s.\n"
               "%s"
               "\nexit status: 0 done, 1 the command failed (for rip D DIR: a track failed; a\n"
               "file named by an option cannot be read), 2 wrong arguments, 3 the plugin\n"
               "cannot be loaded or started; an interrupted rip ends as the signal does, and\n"
               "a closed pipe on standard output as SIGPIPE does.\n"
               "\nexamples:\n"
               "  kelo-host --demo tracks D\n"
               "  kelo-host --demo rip 'D:\\AudioCD:04.cda' track.wav\n"
               "  kelo-host rip D ~/Music/disc --name '%%n %%a - %%t'\n"
               "  kelo-host cache forget D\n",
#if defined(_WIN32)
               "no drive (this build sees no real drive)",
               "%APPDATA%\\kelo-host\\",
               "This Win32 build has no network transport (nor --web-origin): web requests fail\n"
               "and the plugin goes off line, unless --web-answers answers them.\n"
#else
               "the machine's own drives",
               "$XDG_DATA_HOME/kelo-host/, else ~/.local/share/kelo-host/",
               ""
#endif
  );
}

// Details gets no line break added, so it must bring its own or the closing hint runs on.
void PrintCommandHelp(const TKeloHostCommand& Command) {
  std::printf("usage: kelo-host [options] %s\n%s\n%s", CommandLine(Command).c_str(), Command.Summary, Command.Details);
  std::printf("(kelo-host --help lists the options)\n");
}

// An unknown name throws with exit code 2, so callers need no null check.
const TKeloHostCommand& FindCommand(const std::string& Name) {
  const TKeloHostCommand* Command = TKeloHostCommands::Find(Name);
  if (!Command) throw EKeloHostFailure{"unknown command " + HostText(Name) + " (kelo-host --help lists the commands)",
                                       KeloHostExitUsage};
  return *Command;
}

int Run(const std::vector<std::string>& ProgramArgs) {
  const TKeloHostOptions Options = ParseOptions(ProgramArgs);
  std::vector<std::string> Args = Options.Arguments;
  if (Options.Version) {
    std::printf("kelo-host %s\n", KELO_CDDA_VERSION_TEXT);
    return KeloHostExitOK;
  }
  // "help rip" leaves "rip" in Args and so ends like "rip --help". The flag remembers the word
  // once it is erased: a bare "help" prints the full help with code 0, while an empty command line
  // gets the short usage and code 2.
  const bool HelpCommand = !Args.empty() && Args.front() == "help";
  if (HelpCommand) Args.erase(Args.begin());
  if (Args.empty() && !Options.Help && !HelpCommand) {
    std::fprintf(stderr, "usage: kelo-host [options] COMMAND [ARGS...]\n"
                         "(kelo-host --help lists the commands and the options)\n");
    return KeloHostExitUsage;
  }
  if (Options.Help || HelpCommand) {
    if (Args.empty()) {
      PrintHelp(stdout);
      return KeloHostExitOK;
    }
    PrintCommandHelp(FindCommand(Args.front()));
    return KeloHostExitOK;
  }
  // Looked up before mounting, so a mistyped name fails without touching a drive.
  const TKeloHostCommand& Command = FindCommand(Args.front());
  Args.erase(Args.begin());

  MountDriveSources(Options);
  TKeloHostSession Session(Options);
  // Such a command receives the session before Start has been called.
  if (Command.StartsSessionItself) return Command.Run(Session, Args);
  if (!Session.Start()) return Fail(Session.Error(), KeloHostExitModule);
  // "plugin" shows what a failed start-up left registered; every other command needs all of it.
  const std::string Name = Command.Name;
  // Start can succeed while the plugin's own start-up result is a failure, hence this second
  // check.
  if (Failed(Session.StartupResult()) && Name != "plugin")
    return Fail("the plugin did not start (" + ResultText(Session.StartupResult()) +
                    "): the player's core refused one of its extensions or services, or memory ran out "
                    "(\"kelo-host plugin\" shows what it registered)",
                KeloHostExitModule);
  return Command.Run(Session, Args);
}

// A caught signal takes precedence over Code, even after Fail has printed its message.
int EndWith(int Code) {
  if (const int Signal = InterruptSignal()) EndByInterrupt(Signal);
  return Code;
}

}  // namespace

int main(int ArgCount, char** ArgValues) {
  IgnoreBrokenPipe();
  try {
    const int Code = Run(ProgramArguments(ArgCount, ArgValues));
    // Inside the try, so an exception thrown here also becomes a message and an exit code.
    FinishStandardOutput();
    return EndWith(Code);
  } catch (const EKeloHostFailure& Failure) {
    return EndWith(Fail(Failure.Message, Failure.ExitCode));
  } catch (const std::exception& Error) {
    return EndWith(Fail(Error.what()));
  }
}

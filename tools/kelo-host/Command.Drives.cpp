// kelo-host drives: the drives the plugin's CD audio service lists, with the names it gives them.
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Prints a line for each drive ListDrives returns, with its index, letter and name. Having no
// drives is not a failure: a hint about the options that mount some is printed and the exit code
// stays KeloHostExitOK. An argument is refused before the session is asked for drives.
int RunDrives(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (!Args.empty()) return Fail("drives takes no arguments", KeloHostExitUsage);
  const std::vector<TKeloHostDrive> Drives = ListDrives(Session);
  if (Drives.empty()) std::printf("no CD drive (--demo mounts the demo drives, --image FILE.cue a disc image)\n");
  for (const TKeloHostDrive& Drive : Drives)
    std::printf("%d  %s:  %s\n", Drive.Index, HostText(std::u16string{Drive.Letter}).c_str(), HostText(Drive.Name).c_str());
  return KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("drives", "", "list the CD drives the plugin sees", RunDrives);

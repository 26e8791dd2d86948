// What the BASS stand-in shows as drives, mounted before the plugin starts.
#include "platform/bass/KELOSimControl.h"
#include "tools/kelo-host/KeloHost.h"

namespace {

void MountDescription(const std::filesystem::path& File) {
  char Error[512] = {};
  if (!KELOSim_LoadDescriptionFile(PathText(File).c_str(), Error, sizeof Error))
    throw EKeloHostFailure{std::string("cannot mount drives: ") + Error, KeloHostExitUsage};
}

}  // namespace

std::filesystem::path DemoDrivesFile() { return PathOf(TKeloModule::ProgramFolder()) / "demo.drives"; }

void MountDriveSources(const TKeloHostOptions& Options) {
  if (Options.Demo) {
    const std::filesystem::path Demo = DemoDrivesFile();
    if (!std::filesystem::is_regular_file(Demo))
      throw EKeloHostFailure{"the demo drives are missing: " + PathText(Demo) + " should lie beside kelo-host"};
    MountDescription(Demo);
  }
  for (const std::string& File : Options.DrivesFiles) MountDescription(PathOf(File));
  if (!Options.Images.empty())
    throw EKeloHostFailure{"--image: this build of the BASS stand-in cannot mount disc images", KeloHostExitUsage};
}

// What the BASS stand-in shows as drives, mounted before the plugin starts.
#include "tools/kelo-host/KeloHost.DriveSources.h"

#include <cstdio>

#include "platform/bass/exports/KELOSimControl.h"
#include "platform/loader/KeloModule.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// A description that cannot be read fails as an image that cannot be mounted does.
void MountDescription(const std::filesystem::path& File) {
  CheckInputFile(File, "cannot mount drives");
  char Error[512] = {};
  if (!KELOSim_LoadDescriptionFile(PathText(File).c_str(), Error, sizeof Error))
    throw EKeloHostFailure{std::string("cannot mount drives: ") + Error};
}

void MountImage(const std::string& File) {
  char Error[512] = {};
  // The first free letter from D on, after the drives mounted before.
  if (KELOSim_AddImageDrive(-1, File.c_str(), Error, sizeof Error) < 0)
    throw EKeloHostFailure{"cannot mount the image " + File + ": " + Error};
}

// The image reader's notes are kelo-host's own: prefixed as every note, silenced by -q.
void PrintImageNote(const char* Text, void* Options) {
  if (!static_cast<const TKeloHostOptions*>(Options)->Quiet) Note(Text);
}

}  // namespace

int64_t SkippedSectors() { return KELOSim_GetSkippedSectors(); }

std::filesystem::path DemoDrivesFile() { return PathOf(TKeloModule::ProgramFolder()) / "demo.drives"; }

void MountDriveSources(const TKeloHostOptions& Options) {
  if (Options.Demo) {
    const std::filesystem::path Demo = DemoDrivesFile();
    if (!std::filesystem::is_regular_file(Demo))
      throw EKeloHostFailure{"the demo drives are missing: " + PathText(Demo) + " should lie beside kelo-host"};
    MountDescription(Demo);
  }
  for (const std::string& File : Options.DrivesFiles) MountDescription(PathOf(File));
  KELOSim_SetNoteHandler(&PrintImageNote, const_cast<TKeloHostOptions*>(&Options));
  for (const std::string& File : Options.Images) MountImage(File);
  KELOSim_SetNoteHandler(nullptr, nullptr);
  // Nothing asked for: the machine's own drives (none in the Win32 build).
  if (!Options.Demo && Options.DrivesFiles.empty() && Options.Images.empty()) KELOSim_AddSystemDrives();
}

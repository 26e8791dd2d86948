// What the BASS stand-in shows as drives, mounted before the plugin starts.
#pragma once

#include <filesystem>

#include "tools/kelo-host/KeloHost.Options.h"

// Mounts what the options ask for: the demo drives, description files, disc images, else
// (natively) the machine's own drives.
void MountDriveSources(const TKeloHostOptions& Options);
// The demo description installed beside the program.
std::filesystem::path DemoDrivesFile();

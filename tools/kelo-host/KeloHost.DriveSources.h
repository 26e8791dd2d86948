// What the BASS stand-in shows as drives, mounted before the plugin starts.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tools/kelo-host/KeloHost.Options.h"

// Mounts what the options ask for: the demo drives, description files, disc images, else
// (natively) the machine's own drives.
void MountDriveSources(const TKeloHostOptions& Options);
// Sectors the drives could not read and delivered as silence since the start: the plugin's decoder
// plays on over them, so a rip learns of them here.
int64_t SkippedSectors();
// The demo description installed beside the program.
std::filesystem::path DemoDrivesFile();

// What "rip D DIR" keeps of a disc rip, and rip.log, which it writes beside the tracks: what was
// ripped from where, and how each track can be checked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/kelo-host/KeloHost.AudioFile.h"
#include "tools/kelo-host/KeloHost.DiscLayout.h"
#include "tools/kelo-host/KeloHost.Rip.h"

// One track of the disc as the rip went.
struct TKeloHostRippedTrack {
  const TKeloHostLayoutTrack* Layout = nullptr;  // null when the drive gave no table of contents
  int32_t Number = 0;
  std::filesystem::path File;  // relative to the rip's folder
  TKeloHostTags Tags;
  TKeloHostRipRecord Record;
  bool Kept = false;    // its file was there already and kept: this run neither ripped nor summed it
  std::string Failure;  // why the rip of the track failed, empty when it did not
};

struct TKeloHostRipSummary {
  std::string Drive;   // "D: [D:] KELO: Virtual CD", with the image it mounts
  std::string Plugin;  // the module's path
  TKeloHostFormat Format = TKeloHostFormat::WAV;
  TKeloHostDiscLayout Disc;
  TKeloHostTags Album;  // the album's names (those of the first track)
  std::vector<TKeloHostRippedTrack> Tracks;
};

// The text of rip.log.
std::string RipLogText(const TKeloHostRipSummary& Rip);

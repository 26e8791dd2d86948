// What "rip D DIR" leaves beside the tracks: rip.log, which says what was ripped from where and
// how each track can be checked, and disc.cue, the disc as the ripped files hold it.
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

// The text of disc.cue: one FILE a ripped track, each track's pregap as its INDEX 00 at the end
// of the file before (where the rip put it), sectors before the first track as its PREGAP, and
// the names as CD-Text, in UTF-8.
std::string CueSheetText(const TKeloHostRipSummary& Rip);

// Decoding a track through the plugin's decoder into a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/kelo-host/KeloHost.AudioFile.h"
#include "tools/kelo-host/KeloHost.Checksums.h"

class TKeloHostSession;
class TKeloHostProgress;
struct TKeloHostTrackInfo;

struct TKeloHostRipResult {
  int64_t Bytes;  // audio bytes written
  TKeloHostAudioFormat Format;
};

// What a disc rip keeps of each track for its log: asked whether the track is the disc's first or
// last audio track (for the checksums), told what was written, even when the rip then fails.
struct TKeloHostRipRecord {
  bool FirstTrack = false, LastTrack = false;
  bool Written = false;  // the file is there (complete, or with silence for unreadable sectors)
  int64_t Bytes = 0;
  int64_t UnreadableSectors = 0;
  TKeloHostChecksums Checksums;
};

// Decodes a track through the plugin's registered decoder factory exactly as the player does
// (format, size, reads of the player's buffer size until 0) into Output ("-": standard output)
// in Format, tagged with Tags, and when Record is given, sums the audio for it. Nothing is at
// Output unless the whole track got there; raises EKeloHostFailure with a clear message, and
// with exit code 130 on an interrupt.
TKeloHostRipResult RipTrack(TKeloHostSession& Session, const std::u16string& URI, const std::filesystem::path& Output,
                            TKeloHostFormat Format, const TKeloHostTags& Tags, TKeloHostProgress& Progress,
                            TKeloHostRipRecord* Record = nullptr);

// The tags of a track as the track-info provider named it (the number alone for a track no
// source knew); a track without an artist of its own takes the album artist.
TKeloHostTags TagsOf(const TKeloHostTrackInfo& Track);

// The summary line of a rip: "FILE: 352800 bytes of audio, 44100 Hz, 2 channels, 16-bit, 0:02".
std::string RipSummary(const std::filesystem::path& Output, const TKeloHostRipResult& Result);
// Its part after the colon.
std::string AudioSummary(const TKeloHostRipResult& Result);

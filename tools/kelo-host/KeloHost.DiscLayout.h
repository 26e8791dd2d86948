// Where each track of a disc lies, as the drive reports it: what a rip log and a cue sheet of the
// rip need beside the audio itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TKeloHostDrive;

constexpr int32_t KeloHostFramesPerSecond = 75;
constexpr int32_t KeloHostLeadIn = 150;  // the two seconds the table of contents counts before sector 0

struct TKeloHostLayoutTrack {
  int32_t Number = 0;    // 1-based, as the track URI names it
  bool Audio = true;
  int32_t Start = 0;     // sector of INDEX 01 (0 is the disc's first sector, after the lead-in)
  int32_t Sectors = 0;   // an audio track's length as ripped (up to the next track's INDEX 01)
  int32_t Pregap = 0;    // sectors of its INDEX 00 before Start; the first track: sectors before it
  std::string ISRC;
};

struct TKeloHostDiscLayout {
  std::string CDDB, MusicBrainz;  // the disc's identifiers (empty when the drive gives none)
  std::vector<TKeloHostLayoutTrack> Tracks;
  int32_t FirstAudio = 0, LastAudio = 0;  // track numbers; 0 when the disc holds no audio
  // The drive gave the table of contents; else the starts are only the lengths added up, from a
  // drive that gives the CDDB id alone.
  bool StartsKnown = false;
  bool AllAudio() const;
  // The sector after the last audio track (the lead-out of an audio-only disc).
  int32_t AudioEnd() const;
};

// The layout of the disc in the drive: the starts from the CDDB query BASSCD gives, the lengths
// of the audio tracks, and what the drive's subchannel adds (pregaps, ISRCs). Empty tracks when
// the drive gives no table of contents.
TKeloHostDiscLayout ReadDiscLayout(const TKeloHostDrive& Drive);

// "mm:ss:ff" of a count of sectors (75 a second).
std::string SectorTime(int64_t Sectors);

// What a drive source gives for a pressed disc (a libcdio image or drive, or any other reader of
// images): its table of contents, its CD-Text as the disc holds it, and its sectors. Everything
// BASSCD derives from them (track lengths, identifiers, the tag list, reads with retries) is the
// emulation's, in TKELOSimTOCDisc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bass/sources/KELOSimDiscID.h"

// One CD-Text value as the disc holds it.
struct TKELOSimCDTextItem {
  std::string Tag;    // TITLE, PERFORMER, SONGWRITER, COMPOSER, ARRANGER, MESSAGE, GENRE, ISRC, UPC, DISCID
  int32_t Track = 0;  // the disc's own track number, 0 for the disc (UPC and DISCID: ignored)
  std::string Text;   // in the ANSI code page
};

// What the disc's subchannel tells of one track beside the table of contents.
struct TKELOSimTrackExtras {
  int32_t Pregap = 0;  // sectors from INDEX 00 to INDEX 01 (for the first track: from the disc's start)
  std::string ISRC;    // 12 letters and digits, empty when the track has none
};

class TKELOSimDiscSource {
 public:
  virtual ~TKELOSimDiscSource() = default;
  // The table of contents as the disc is pressed; it does not change.
  virtual const TKELOSimTOC& TOC() const = 0;
  virtual std::vector<TKELOSimCDTextItem> CDText() const = 0;
  // Per track in TOC order, as far as the source knows them (none: no pregaps, no ISRCs).
  virtual std::vector<TKELOSimTrackExtras> TrackExtras() const { return {}; }
  // Fills Buffer with Count raw sectors (2352 bytes each) of the track at TrackIndex (an index into
  // the TOC), from its sector First on. False when one of them cannot be read. Safe from any thread.
  virtual bool ReadSectors(size_t TrackIndex, uint32_t First, uint32_t Count, uint8_t* Buffer) const = 0;
  // How many sectors one read should fetch: many from a file, about 64 KiB from a drive.
  virtual uint32_t ReadSize() const = 0;
};

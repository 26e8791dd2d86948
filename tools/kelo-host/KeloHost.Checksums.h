// The checksums a rip log gives for each track, so that a rip can be checked against another
// rip of the same disc: the CRC32 of the audio as ripped, and the AccurateRip checksums (v1 and
// v2) of the published algorithm, and the disc's AccurateRip identifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TKeloHostChecksums {
  uint32_t CRC32 = 0;
  uint32_t AccurateRipV1 = 0;
  uint32_t AccurateRipV2 = 0;
};

// Sums the audio of one track as it is written, in pieces of any size. AccurateRip weighs each
// 16-bit stereo frame (read as one little-endian 32-bit word) by its 1-based position and leaves
// out the first five sectors of the disc's first audio track less one frame, and the last five
// sectors of its last one, which drives cannot all read alike.
class TKeloHostChecksummer {
 public:
  TKeloHostChecksummer(int64_t TotalFrames, bool FirstTrack, bool LastTrack);
  void Add(const uint8_t* Data, size_t Size);
  TKeloHostChecksums Result() const;

 private:
  void AddFrames(const uint8_t* Data, size_t Frames);

  uint32_t FCRC = 0xFFFFFFFFu;
  uint64_t FPosition = 1;  // of the next frame
  uint64_t FCheckFrom, FCheckTo;
  uint32_t FLow = 0, FHigh = 0;
  uint8_t FPending[4] = {};  // a frame cut short by the piece: summed, the CRC too, once whole
  size_t FPendingBytes = 0;
};

// The disc's AccurateRip identifier "NNN-xxxxxxxx-xxxxxxxx-xxxxxxxx" (audio track count, the two
// sums of the track offsets, the CDDB id) of an audio-only disc: Starts are the tracks' sectors
// (0: the disc's first), LeadOut the sector after the last.
std::string AccurateRipDiscID(const std::vector<int32_t>& Starts, int32_t LeadOut);

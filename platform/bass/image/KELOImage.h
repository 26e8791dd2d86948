// A disc as an image file describes it: its tracks, the lead-out, its catalog number, ISRCs and
// CD-Text, and the sectors themselves, read from the image's files or answered as the silence the
// disc holds where no file does. Built by the cue sheet, .toc and .nrg readers; it does not change
// after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bass/image/KELOImageFile.h"

constexpr uint32_t KELOImageSectorBytes = 2352;
// Frame addresses on a disc count the 2-second lead-in, sector numbers (LBA) do not.
constexpr int32_t KELOImageLeadIn = 150;
// Between the audio session of an Enhanced CD and its data session: the session's lead-out, the
// next lead-in and the data track's pregap, 2:32 in all.
constexpr int32_t KELOImageSessionGap = 11400;

enum class TKELOImageTrackMode { Audio, Mode1, Mode2, Mode2Form1, Mode2Form2 };

struct TKELOImageTrack {
  int32_t Number = 0;  // the disc's own number
  TKELOImageTrackMode Mode = TKELOImageTrackMode::Audio;
  int32_t Start = 0;   // sector of INDEX 01
  int32_t Length = 0;  // sectors up to the next track's INDEX 01 (or the lead-out)
  int32_t Pregap = 0;  // sectors of INDEX 00 before Start, stored or not
  int32_t Session = 1;
  std::string ISRC;
  bool Audio() const { return Mode == TKELOImageTrackMode::Audio; }
};

enum class TKELOImageTextKind { Title, Performer, Songwriter, Composer, Arranger, Message, DiscID, Genre, UPC, ISRC };

// One CD-Text item of the first language block; Track 0 is the disc.
struct TKELOImageText {
  TKELOImageTextKind Kind;
  int32_t Track;
  std::u16string Text;
  friend bool operator==(const TKELOImageText&, const TKELOImageText&) = default;
};

// The table of contents as a drive reports it, in frames with the lead-in: what the disc
// identifiers are computed from.
struct TKELOImageTOC {
  int32_t FirstTrack = 1;
  std::vector<int32_t> TrackStarts;
  std::vector<bool> DataTracks;
  int32_t LeadOut = 0;
};

enum class TKELOImageReadResult { Done, Unreadable, OutOfRange };

// Where a run of the disc's sectors comes from. Without a file the run is silence (zeros).
struct TKELOImageExtent {
  int32_t First = 0;  // the disc's sector
  int32_t Sectors = 0;
  std::shared_ptr<const TKELOImageFile> File;
  uint64_t FileOffset = 0;  // of the run's first sector
  TKELOImageTrackMode Mode = TKELOImageTrackMode::Audio;
  uint32_t StoredBytes = KELOImageSectorBytes;  // per sector in the file
  bool SwapBytes = false;                       // big-endian samples
};

class TKELOImage {
 public:
  TKELOImage(std::vector<TKELOImageTrack> Tracks, std::vector<TKELOImageExtent> Extents, std::string Catalog,
             std::vector<TKELOImageText> Text);

  const std::vector<TKELOImageTrack>& Tracks() const { return FTracks; }
  int32_t LeadOut() const { return FLeadOut; }
  // The UPC/EAN the image gives (13 digits), empty when none.
  const std::string& Catalog() const { return FCatalog; }
  const std::vector<TKELOImageText>& Text() const { return FText; }
  TKELOImageTOC TOC() const;

  // Fills Buffer with Count sectors of 2352 bytes from sector First on: audio as 16-bit
  // little-endian stereo, data sectors raw (sync and header made for files that store less).
  // Safe from several threads at once. Unreadable when a file no longer holds what it held when
  // the image was mounted; OutOfRange for sectors before 0 or from the lead-out on.
  TKELOImageReadResult Read(int32_t First, uint32_t Count, uint8_t* Buffer) const;

 private:
  bool ReadRun(const TKELOImageExtent& Extent, int32_t First, uint32_t Count, uint8_t* Buffer) const;

  std::vector<TKELOImageTrack> FTracks;
  std::vector<TKELOImageExtent> FExtents;
  std::string FCatalog;
  std::vector<TKELOImageText> FText;
  int32_t FLeadOut = 0;
};

struct TKELOImageOpened {
  std::unique_ptr<const TKELOImage> Image;
  std::string Message;             // why it was refused: the file and the line at fault
  std::vector<std::string> Notes;  // what a mounted image needed that it did not say, for the user
};

// Mounts a .cue, .toc or .nrg image (by its extension, letters compared without case).
TKELOImageOpened OpenKELOImage(const std::string& Path);

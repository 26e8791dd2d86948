// What the emulation needs from a drive, whoever provides it. The simulated drives implement these
// three classes themselves; a pressed disc from any other source (libcdio's drives and images)
// is a TKELOSimTOCDisc over that source.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What BASSCD's settings ask of a stream's reads, taken when the stream is created.
struct TKELOSimReadSettings {
  uint32_t Retries = 2;     // further attempts at a sector that cannot be read
  bool SkipErrors = false;  // deliver silence for such a sector instead of failing
};

// Reads the 16-bit stereo PCM of one track; offsets are bytes from the start of the track.
class TKELOSimTrackReader {
 public:
  virtual ~TKELOSimTrackReader() = default;
  // Readers that cannot fail ignore the settings.
  virtual void UseSettings(const TKELOSimReadSettings& Settings) {}
  // Fills Buffer with Count bytes from Offset on (the caller keeps within the track's length).
  // Answers false with a BASS error code when the bytes cannot be read.
  virtual bool Read(uint64_t Offset, void* Buffer, uint32_t Count, int32_t& ErrorCode) = 0;
};

// A disc as seen at one moment. Texts are shared so that a pointer handed to a BASSCD caller can be
// kept alive after the disc has changed.
class TKELOSimDisc {
 public:
  virtual ~TKELOSimDisc() = default;
  // 0 when the disc cannot be read.
  virtual int32_t TrackCount() const = 0;
  // Byte length of an audio track, negative for a data track (the caller keeps within TrackCount).
  virtual int64_t TrackLength(int32_t Track) const = 0;
  // The text behind BASS_CD_GetID of Kind, null when the disc has none.
  virtual std::shared_ptr<const std::string> ID(uint32_t Kind) const = 0;
  // Sectors of the track's pregap (INDEX 00 to INDEX 01), 0 when the disc does not say.
  virtual int32_t TrackPregap(int32_t) const { return 0; }
  // UTF-8 volume label, none when the disc has none.
  virtual std::optional<std::string> VolumeLabel() const = 0;
  // A reader for an audio track.
  virtual std::unique_ptr<TKELOSimTrackReader> OpenTrack(int32_t Track) const = 0;
};

class TKELOSimDrive {
 public:
  virtual ~TKELOSimDrive() = default;
  // 0 for A, 25 for Z.
  virtual int32_t Letter() const = 0;
  virtual std::shared_ptr<const std::string> Vendor() const = 0;
  virtual std::shared_ptr<const std::string> Product() const = 0;
  virtual std::shared_ptr<const std::string> Revision() const = 0;
  // The disc in the drive now, null when there is none. A new object means a new disc: streams
  // opened on the earlier one stop working.
  virtual std::shared_ptr<const TKELOSimDisc> Disc() const = 0;
};

// A pressed disc as BASSCD sees it through a drive source: track lengths from the table of
// contents, the identifiers computed from it, the CD-Text as a tag list, and reads of whole
// sectors with BASSCD's retry and skip settings.
#pragma once

#include <map>
#include <memory>

#include "platform/bass/sources/KELOSimDiscSource.h"
#include "platform/bass/emulation/KELOSimDrive.h"

// Sectors the reads of every such disc delivered as silence under BASS_CONFIG_CD_SKIPERROR
// because they could not be read, since the start or the last clear.
int64_t KELOSimSkippedSectors();
void KELOSimClearSkippedSectors();

class TKELOSimTOCDisc final : public TKELOSimDisc {
 public:
  // No tracks when the source's TOC is not a disc's.
  explicit TKELOSimTOCDisc(std::shared_ptr<const TKELOSimDiscSource> Source);

  int32_t TrackCount() const override;
  int64_t TrackLength(int32_t Track) const override;
  std::shared_ptr<const std::string> ID(uint32_t Kind) const override;
  int32_t TrackPregap(int32_t Track) const override;
  std::optional<std::string> VolumeLabel() const override { return std::nullopt; }
  std::unique_ptr<TKELOSimTrackReader> OpenTrack(int32_t Track) const override;

  const TKELOSimTOC& TOC() const { return FSource->TOC(); }

 private:
  std::shared_ptr<const TKELOSimDiscSource> FSource;
  std::vector<int64_t> FLengths;
  std::vector<int32_t> FPregaps;
  std::map<uint32_t, std::shared_ptr<const std::string>> FIDs;
};

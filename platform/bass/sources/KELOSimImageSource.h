// A disc image mounted by our image reader as a drive source: its table of contents, its CD-Text
// of the first language block in the ANSI code page, and its sectors, many per read.
#pragma once

#include <memory>

#include "platform/bass/sources/KELOSimDiscSource.h"
#include "platform/bass/image/KELOImage.h"

class TKELOSimImageSource final : public TKELOSimDiscSource {
 public:
  explicit TKELOSimImageSource(std::unique_ptr<const TKELOImage> Image);

  const TKELOSimTOC& TOC() const override { return FTOC; }
  std::vector<TKELOSimCDTextItem> CDText() const override { return FCDText; }
  std::vector<TKELOSimTrackExtras> TrackExtras() const override;
  // A sector the reader finds unreadable (a file that shrank since it was mounted) fails the read,
  // as a bad sector of a disc does, so the read settings answer it.
  bool ReadSectors(size_t TrackIndex, uint32_t First, uint32_t Count, uint8_t* Buffer) const override;
  uint32_t ReadSize() const override;

 private:
  std::unique_ptr<const TKELOImage> FImage;
  TKELOSimTOC FTOC;
  std::vector<TKELOSimCDTextItem> FCDText;
};

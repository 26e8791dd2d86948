// Lays out a disc's sectors in order while a reader walks its image: stored runs from the files
// and silent runs between them.
#pragma once

#include <vector>

#include "platform/bass/image/KELOImage.h"

// Far more than any disc holds (100 hours); a layout past it is refused, so positions stay well
// inside 32 bits.
constexpr int64_t KELOImageMaxSectors = 100LL * 3600 * 75;

class TKELOImageLayout {
 public:
  // The disc's sector the next run starts at.
  int32_t Position() const { return static_cast<int32_t>(FPosition); }
  // Whether the runs reach past the bound above; Position() means nothing then.
  bool TooLong() const { return FPosition > KELOImageMaxSectors; }

  void AddSilence(int32_t Sectors) {
    if (Sectors <= 0) return;
    if (!FExtents.empty() && !FExtents.back().File) {
      FExtents.back().Sectors += Sectors;
    } else {
      TKELOImageExtent Silence;
      Silence.First = Position();
      Silence.Sectors = Sectors;
      FExtents.push_back(std::move(Silence));
    }
    FPosition += Sectors;
  }

  void AddStored(TKELOImageExtent Extent) {
    if (Extent.Sectors <= 0) return;
    Extent.First = Position();
    FPosition += Extent.Sectors;
    FExtents.push_back(std::move(Extent));
  }

  std::vector<TKELOImageExtent> TakeExtents() { return std::move(FExtents); }

 private:
  std::vector<TKELOImageExtent> FExtents;
  int64_t FPosition = 0;
};

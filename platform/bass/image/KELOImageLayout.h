// Lays out a disc's sectors in order while a reader walks its image: stored runs from the files
// and silent runs between them.
#pragma once

#include <vector>

#include "platform/bass/image/KELOImage.h"

class TKELOImageLayout {
 public:
  // The disc's sector the next run starts at.
  int32_t Position() const { return FPosition; }

  void AddSilence(int32_t Sectors) {
    if (Sectors <= 0) return;
    if (!FExtents.empty() && !FExtents.back().File) {
      FExtents.back().Sectors += Sectors;
    } else {
      TKELOImageExtent Silence;
      Silence.First = FPosition;
      Silence.Sectors = Sectors;
      FExtents.push_back(std::move(Silence));
    }
    FPosition += Sectors;
  }

  void AddStored(TKELOImageExtent Extent) {
    if (Extent.Sectors <= 0) return;
    Extent.First = FPosition;
    FPosition += Extent.Sectors;
    FExtents.push_back(std::move(Extent));
  }

  std::vector<TKELOImageExtent> TakeExtents() { return std::move(FExtents); }

 private:
  std::vector<TKELOImageExtent> FExtents;
  int32_t FPosition = 0;
};

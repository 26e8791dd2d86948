/*
 * Answers sector reads from a disc image laid out as a list of extents, each backed by a file or
 * by silence. The constructor derives the lead-out and the track lengths. Read splits a request at
 * extent borders and hands each piece to ReadRun, which brings sectors to 2352 bytes whatever size
 * the file stores. Positions are sector numbers without the lead-in, which is added for the table
 * of contents and the data headers.
 */
#include "platform/bass/image/KELOImage.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// One decimal digit per nibble, for values from 0 to 99: 59 becomes 0x59.
uint8_t BCD(int32_t Value) { return static_cast<uint8_t>(Value / 10 << 4 | Value % 10); }

// Where a file that stores less than a whole sector keeps its part of one: after the sync and
// header (16 bytes), and for the forms of mode 2 after the subheader too.
uint32_t DataOffset(const TKELOImageExtent& Extent) {
  if (Extent.StoredBytes >= KELOImageSectorBytes) return 0;
  const bool Form = Extent.Mode == TKELOImageTrackMode::Mode2Form1 || Extent.Mode == TKELOImageTrackMode::Mode2Form2;
  return Form ? 24 : 16;
}

// The sync pattern and header a drive reads before a data sector's user data.
void WriteDataHeader(int32_t Sector, TKELOImageTrackMode Mode, uint8_t* Frame) {
  // Bytes 0 and 11 of the sync pattern must be zero, which relies on the caller having cleared the
  // frame.
  std::memset(Frame + 1, 0xFF, 10);
  // Sector 16 is address 166, written as 00 02 16: minute 0, second 2, frame 16.
  const int32_t Address = Sector + KELOImageLeadIn;
  Frame[12] = BCD(Address / (60 * 75));
  Frame[13] = BCD(Address / 75 % 60);
  Frame[14] = BCD(Address % 75);
  Frame[15] = Mode == TKELOImageTrackMode::Mode1 ? 1 : 2;
}

void SwapSamples(uint8_t* Bytes, size_t Count) {
  for (size_t Index = 0; Index + 1 < Count; Index += 2) std::swap(Bytes[Index], Bytes[Index + 1]);
}

}  // namespace

TKELOImage::TKELOImage(std::vector<TKELOImageTrack> Tracks, std::vector<TKELOImageExtent> Extents, std::string Catalog,
                       std::vector<TKELOImageText> Text)
    : FTracks(std::move(Tracks)), FExtents(std::move(Extents)), FCatalog(std::move(Catalog)), FText(std::move(Text)) {
  // The last extent sets the lead-out, which the last track's length needs: starts 0 and 1000 with
  // lead-out 3000 give lengths 1000 and 2000.
  FLeadOut = FExtents.empty() ? 0 : FExtents.back().First + FExtents.back().Sectors;
  for (size_t Index = 0; Index < FTracks.size(); ++Index) {
    const int32_t Next = Index + 1 < FTracks.size() ? FTracks[Index + 1].Start : FLeadOut;
    FTracks[Index].Length = Next - FTracks[Index].Start;
  }
}

TKELOImageTOC TKELOImage::TOC() const {
  TKELOImageTOC TOC;
  if (!FTracks.empty()) TOC.FirstTrack = FTracks.front().Number;
  for (const TKELOImageTrack& Track : FTracks) {
    TOC.TrackStarts.push_back(Track.Start + KELOImageLeadIn);
    TOC.DataTracks.push_back(!Track.Audio());
  }
  TOC.LeadOut = FLeadOut + KELOImageLeadIn;
  return TOC;
}

TKELOImageReadResult TKELOImage::Read(int32_t First, uint32_t Count, uint8_t* Buffer) const {
  // First is compared with the lead-out before the subtraction, so the difference cannot be
  // negative when it is cast to unsigned.
  if (First < 0 || First > FLeadOut || Count > static_cast<uint32_t>(FLeadOut - First))
    return TKELOImageReadResult::OutOfRange;
  if (Count == 0) return TKELOImageReadResult::Done;
  // The run holding First: the last one starting at or before it.
  auto Extent = std::upper_bound(FExtents.begin(), FExtents.end(), First,
                                 [](int32_t Sector, const TKELOImageExtent& Run) { return Sector < Run.First; });
  // Needs extents that are sorted, begin at sector 0 and leave no gaps. Reading 20 sectors from
  // 990 across a border at 1000 takes 10 on each side.
  for (--Extent; Count > 0; ++Extent) {
    const auto Take = static_cast<uint32_t>(std::min<int64_t>(Count, Extent->First + Extent->Sectors - First));
    // A sound file's decoding allocates; a read that cannot is a read that failed.
    bool Read = false;
    try {
      Read = ReadRun(*Extent, First, Take, Buffer);
    } catch (const std::exception&) {
    }
    // Pieces read before the failure stay in Buffer, with no count of them given to the caller.
    if (!Read) return TKELOImageReadResult::Unreadable;
    Buffer += size_t{Take} * KELOImageSectorBytes;
    First += static_cast<int32_t>(Take);
    Count -= Take;
  }
  return TKELOImageReadResult::Done;
}

bool TKELOImage::ReadRun(const TKELOImageExtent& Extent, int32_t First, uint32_t Count, uint8_t* Buffer) const {
  const size_t Bytes = size_t{Count} * KELOImageSectorBytes;
  if (!Extent.File) {
    std::memset(Buffer, 0, Bytes);
    return true;
  }
  const uint64_t Offset = Extent.FileOffset + uint64_t(First - Extent.First) * Extent.StoredBytes;
  if (Extent.StoredBytes == KELOImageSectorBytes) {
    if (!Extent.File->Read(Offset, static_cast<uint32_t>(Bytes), Buffer)) return false;
  } else {
    const uint32_t Place = DataOffset(Extent);
    // Keeps the read inside its frame. With 2448 stored bytes Place is 0 and Take is 2352, and the
    // other 96 are stepped over.
    const uint32_t Take = std::min(Extent.StoredBytes, KELOImageSectorBytes - Place);
    for (uint32_t Index = 0; Index < Count; ++Index) {
      uint8_t* Frame = Buffer + size_t{Index} * KELOImageSectorBytes;
      // Parts of the frame that neither the file nor the header fills stay zero.
      std::memset(Frame, 0, KELOImageSectorBytes);
      if (!Extent.File->Read(Offset + uint64_t{Index} * Extent.StoredBytes, Take, Frame + Place)) return false;
      if (Place > 0) WriteDataHeader(First + static_cast<int32_t>(Index), Extent.Mode, Frame);
    }
  }
  if (Extent.SwapBytes) SwapSamples(Buffer, Bytes);
  return true;
}

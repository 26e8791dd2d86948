/*
 * Keeps a simulated disc's contents in memory and answers the emulation from them. Track lengths
 * are fixed at construction, while identifiers, CD-Text and label can be replaced later. The texts
 * handed out as shared pointers are immutable, so a setter swaps the pointer and leaves the old
 * string as it was. Audio is not stored: a reader computes it from track number and offset.
 */
#include "platform/bass/simulated/KELOSimSimulatedDrive.h"

#include "platform/bass/exports/KELOSimBASS.h"

namespace {

// A null Text becomes an empty string, so a drive's texts are never null pointers.
std::shared_ptr<const std::string> SharedText(const char* Text) {
  return std::make_shared<const std::string>(Text ? Text : "");
}

// Simulated audio is the published pattern, so readers can check every byte they get.
class TKELOSimPatternReader final : public TKELOSimTrackReader {
 public:
  explicit TKELOSimPatternReader(int32_t Track) : FTrack(Track) {}

  bool Read(uint64_t Offset, void* Buffer, uint32_t Count, int32_t& ErrorCode) override {
    // The pattern has a byte for every offset, so the read cannot fail, and ErrorCode stays
    // untouched.
    KELOSim_FillPattern(FTrack, Offset, Buffer, Count);
    return true;
  }

 private:
  int32_t FTrack;
};

}  // namespace

TKELOSimulatedDisc::TKELOSimulatedDisc(const TKELOSimDiscContent& Content)
    : FTrackLengths(Content.TrackLengths), FVolumeLabel(Content.VolumeLabel) {
  // Texts are taken as they are: only SetCDText appends the two final NULs.
  for (const auto& [Kind, Text] : Content.IDs) FIDs[Kind] = std::make_shared<const std::string>(Text);
}

int32_t TKELOSimulatedDisc::TrackCount() const { return static_cast<int32_t>(FTrackLengths.size()); }

// An index outside the disc, negative ones included, makes at() throw std::out_of_range.
int64_t TKELOSimulatedDisc::TrackLength(int32_t Track) const { return FTrackLengths.at(Track); }

std::shared_ptr<const std::string> TKELOSimulatedDisc::ID(uint32_t Kind) const {
  auto Found = FIDs.find(Kind);
  return Found == FIDs.end() ? nullptr : Found->second;
}

std::optional<std::string> TKELOSimulatedDisc::VolumeLabel() const { return FVolumeLabel; }

std::unique_ptr<TKELOSimTrackReader> TKELOSimulatedDisc::OpenTrack(int32_t Track) const {
  return std::make_unique<TKELOSimPatternReader>(Track);
}

void TKELOSimulatedDisc::SetID(uint32_t Kind, const char* Text) {
  if (Text)
    FIDs[Kind] = SharedText(Text);
  else
    FIDs.erase(Kind);
}

void TKELOSimulatedDisc::SetCDText(const void* Bytes, int32_t Size) {
  // Size 0 with a non-null pointer is not a removal: it stores just the two NULs.
  if (!Bytes || Size < 0) {
    FIDs.erase(BASS_CDID_TEXT);
    return;
  }
  // Copied by length because NULs inside the list would end a C string; 5 bytes become 7.
  std::string Raw(static_cast<const char*>(Bytes), static_cast<size_t>(Size));
  Raw.append(2, '\0');
  FIDs[BASS_CDID_TEXT] = std::make_shared<const std::string>(std::move(Raw));
}

void TKELOSimulatedDisc::SetVolumeLabel(const char* Label) {
  if (Label)
    FVolumeLabel = Label;
  else
    FVolumeLabel.reset();
}

TKELOSimulatedDrive::TKELOSimulatedDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision)
    : FLetter(Letter), FVendor(SharedText(Vendor)), FProduct(SharedText(Product)), FRevision(SharedText(Revision)) {}

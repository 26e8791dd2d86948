#include "platform/bass/sources/KELOSimTOCDisc.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/sources/KELOSimTagList.h"

namespace {

constexpr int32_t SectorBytes = 2352;

// Byte lengths as BASSCD reports them: audio tracks up to the next track, the last one of the
// audio session up to the session's end; data tracks -1.
std::vector<int64_t> TrackLengths(const TKELOSimTOC& TOC) {
  constexpr int64_t Largest = INT32_MAX / SectorBytes * SectorBytes;
  const TKELOSimAudioSession Session = KELOSimAudioSessionOf(TOC);
  std::vector<int64_t> Lengths;
  for (size_t Index = 0; Index < TOC.TrackStarts.size(); ++Index) {
    if (TOC.DataTracks[Index]) {
      Lengths.push_back(-1);
      continue;
    }
    const int32_t End = Index == Session.LastTrack            ? Session.LeadOut
                        : Index + 1 < TOC.TrackStarts.size() ? TOC.TrackStarts[Index + 1]
                                                              : TOC.LeadOut;
    Lengths.push_back(std::min<int64_t>(int64_t{End - TOC.TrackStarts[Index]} * SectorBytes, Largest));
  }
  return Lengths;
}

std::atomic<int64_t> SkippedSectors{0};

void KELOSimCountSkippedSector() { SkippedSectors.fetch_add(1, std::memory_order_relaxed); }

std::shared_ptr<const std::string> Shared(std::string Text) {
  return Text.empty() ? nullptr : std::make_shared<const std::string>(std::move(Text));
}

// Reads one track: whole sectors straight into the caller's buffer, and the pieces of sectors that
// player-sized reads straddle through a window of consecutive sectors, so that each costs one
// source read per window.
class TTrackReader final : public TKELOSimTrackReader {
 public:
  TTrackReader(std::shared_ptr<const TKELOSimDiscSource> Source, size_t Track, uint32_t Sectors)
      : FSource(std::move(Source)), FTrack(Track), FSectors(Sectors) {}

  void UseSettings(const TKELOSimReadSettings& Settings) override { FSettings = Settings; }

  bool Read(uint64_t Offset, void* Buffer, uint32_t Count, int32_t& ErrorCode) override {
    auto* Target = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
      const auto Sector = static_cast<uint32_t>(Offset / SectorBytes);
      const bool InWindow = Sector >= FWindowFirst && Sector < FWindowFirst + FWindowSectors;
      uint32_t Take = 0;
      if (!InWindow && Offset % SectorBytes == 0 && Count >= SectorBytes && Sector < FSectors) {
        Take = ReadStraight(Sector, Count / SectorBytes, Target);
        if (Take == 0) {
          ErrorCode = BASS_ERROR_NOCD;
          return false;
        }
      } else {
        if (!InWindow && !Fill(Sector, ErrorCode)) return false;
        const uint64_t From = Offset - uint64_t{FWindowFirst} * SectorBytes;
        Take = static_cast<uint32_t>(std::min<uint64_t>(Count, FWindow.size() - From));
        std::memcpy(Target, FWindow.data() + From, Take);
      }
      Target += Take;
      Offset += Take;
      Count -= Take;
    }
    return true;
  }

 private:
  // Up to Wanted whole sectors from Sector on into Target, as many per source read as the source
  // takes. Answers the bytes delivered, which end before a sector that could not be read.
  uint32_t ReadStraight(uint32_t Sector, uint32_t Wanted, uint8_t* Target) {
    const uint32_t Count = std::min({Wanted, FSource->ReadSize(), FSectors - Sector});
    return ReadRun(Sector, Count, Target) * SectorBytes;
  }

  bool Fill(uint32_t Sector, int32_t& ErrorCode) {
    FWindowSectors = 0;
    if (Sector >= FSectors) {
      ErrorCode = BASS_ERROR_POSITION;
      return false;
    }
    uint32_t Count = std::min(FSource->ReadSize(), FSectors - Sector);
    FWindow.resize(size_t{Count} * SectorBytes);
    Count = ReadRun(Sector, Count, FWindow.data());
    if (Count == 0) {
      ErrorCode = BASS_ERROR_NOCD;
      return false;
    }
    FWindow.resize(size_t{Count} * SectorBytes);
    FWindowFirst = Sector;
    FWindowSectors = Count;
    return true;
  }

  // Count sectors in one source read; when that fails, one at a time, so that a bad sector costs
  // itself only: skipped, it is silence (and counted); otherwise the run ends before it. Answers
  // the sectors delivered.
  uint32_t ReadRun(uint32_t First, uint32_t Count, uint8_t* Place) const {
    if (FSource->ReadSectors(FTrack, First, Count, Place)) return Count;
    for (uint32_t Index = 0; Index < Count; ++Index) {
      uint8_t* Sector = Place + size_t{Index} * SectorBytes;
      if (ReadSector(First + Index, Sector)) continue;
      if (!FSettings.SkipErrors) return Index;
      std::memset(Sector, 0, SectorBytes);
      KELOSimCountSkippedSector();
    }
    return Count;
  }

  bool ReadSector(uint32_t Sector, uint8_t* Place) const {
    for (uint32_t Attempt = 0; Attempt <= FSettings.Retries; ++Attempt)
      if (FSource->ReadSectors(FTrack, Sector, 1, Place)) return true;
    return false;
  }

  std::shared_ptr<const TKELOSimDiscSource> FSource;
  size_t FTrack;
  uint32_t FSectors;
  TKELOSimReadSettings FSettings;
  std::vector<uint8_t> FWindow;
  uint32_t FWindowFirst = 0;
  uint32_t FWindowSectors = 0;
};

}  // namespace

int64_t KELOSimSkippedSectors() { return SkippedSectors.load(std::memory_order_relaxed); }

void KELOSimClearSkippedSectors() { SkippedSectors.store(0, std::memory_order_relaxed); }

TKELOSimTOCDisc::TKELOSimTOCDisc(std::shared_ptr<const TKELOSimDiscSource> Source) : FSource(std::move(Source)) {
  const TKELOSimTOC& Pressed = FSource->TOC();
  if (Pressed.TrackStarts.empty() || !KELOSimValidTOC(Pressed)) return;
  FLengths = TrackLengths(Pressed);
  if (auto Query = Shared(KELOSimCDDBQuery(Pressed))) FIDs[BASS_CDID_CDDB] = std::move(Query);
  if (auto MusicBrainz = Shared(KELOSimMusicBrainzID(Pressed))) FIDs[BASS_CDID_MUSICBRAINZ] = std::move(MusicBrainz);
  if (auto Text = KELOSimTagList(FSource->CDText())) FIDs[BASS_CDID_TEXT] = std::move(Text);
  const std::vector<TKELOSimTrackExtras> Extras = FSource->TrackExtras();
  for (size_t Index = 0; Index < Extras.size() && Index < FLengths.size(); ++Index) {
    FPregaps.push_back(Extras[Index].Pregap);
    if (auto ISRC = Shared(Extras[Index].ISRC)) FIDs[BASS_CDID_ISRC + static_cast<uint32_t>(Index)] = std::move(ISRC);
  }
}

int32_t TKELOSimTOCDisc::TrackPregap(int32_t Track) const {
  const auto Index = static_cast<size_t>(Track);
  return Track >= 0 && Index < FPregaps.size() ? FPregaps[Index] : 0;
}

int32_t TKELOSimTOCDisc::TrackCount() const { return static_cast<int32_t>(FLengths.size()); }

int64_t TKELOSimTOCDisc::TrackLength(int32_t Track) const { return FLengths.at(static_cast<size_t>(Track)); }

std::shared_ptr<const std::string> TKELOSimTOCDisc::ID(uint32_t Kind) const {
  const auto Found = FIDs.find(Kind);
  return Found == FIDs.end() ? nullptr : Found->second;
}

std::unique_ptr<TKELOSimTrackReader> TKELOSimTOCDisc::OpenTrack(int32_t Track) const {
  const auto Index = static_cast<size_t>(Track);
  const auto Sectors = static_cast<uint32_t>(std::max<int64_t>(FLengths.at(Index), 0) / SectorBytes);
  return std::make_unique<TTrackReader>(FSource, Index, Sectors);
}

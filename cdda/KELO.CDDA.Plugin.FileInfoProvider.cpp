#include "cdda/KELO.CDDA.Plugin.FileInfoProvider.h"

#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.Helpers.h"
#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

namespace {

// 16-bit stereo at 44100 Hz.
constexpr double BytesPerSecond = 176400.0;
constexpr int32_t BitRate = 1411;  // kbit/s: 176400 * 8 / 1000, rounded
constexpr int32_t Channels = 2;
constexpr int32_t SampleRate = 44100;

void WriteText(IKELOFileInfo* Info, int32_t PropertyID, std::u16string_view Text) {
  const TKELOPtr<IKELOString> Value = NewHostString(Text);
  Info->SetValueAsObject(PropertyID, Value.Get());
}

std::u16string UnknownTitle(int32_t ATrackNumber) { return u"AudioTrack " + IntToText(ATrackNumber + 1); }

// The cache in the profile folder, or none when there is no folder or the file cannot serve as
// the cache (damaged, of another shape, not creatable): the plugin then names tracks without
// it, and a file that is there is left as it is for its user to repair.
std::unique_ptr<TKELOLocalCDDB> OpenLocalDB(std::u16string_view AFileName) {
  try {
    return std::make_unique<TKELOLocalCDDB>(GetProfileFolder() + std::u16string(AFileName));
  } catch (const EKELOError&) {
    return nullptr;
  }
}

}  // namespace

TKELOCDDAFileInfoProvider::TKELOCDDAFileInfoProvider() {
  FCDTextProvider = std::make_unique<TKELOCDTextProvider>();
  FLocalDB = OpenLocalDB(DatabaseFileName);
  FMusicBrainz = std::make_unique<TKELOMusicBrainzDB>();
}

// The sources go in a fixed order, not in the reverse of their declaration: the CD-Text reader
// with the discs it cached, then the online lookup, whose answers feed the local cache, and the
// local cache last, so "CDDB.db" is closed once nothing is left that could still hand it a disc.
TKELOCDDAFileInfoProvider::~TKELOCDDAFileInfoProvider() {
  FCDTextProvider.reset();
  FMusicBrainz.reset();
  FLocalDB.reset();
}

HRESULT KELO_CALL TKELOCDDAFileInfoProvider::GetFileInfo(IKELOString* FileURI, IKELOFileInfo* Info) noexcept {
  return KELOGuard([&] { return WriteFileInfo(FileURI, Info); });
}

HRESULT TKELOCDDAFileInfoProvider::WriteFileInfo(IKELOString* AFileURI, IKELOFileInfo* AInfo) {
  if (!AInfo) return E_POINTER;
  const auto Address = TKELOCDDAHelper::DecodeFileURI(HostStringToText(AFileURI));
  if (!Address) return E_FAIL;
  const int32_t DiskNumber = Address->Disk;
  const int32_t TrackNumber = Address->Track;
  const auto Length = static_cast<int32_t>(
      BASS_CD_GetTrackLength(static_cast<uint32_t>(DiskNumber), static_cast<uint32_t>(TrackNumber)));
  if (Length <= 0) return E_FAIL;

  WriteText(AInfo, KELOFileInfoProperty::TrackNumber, IntToText(TrackNumber + 1));
  AInfo->SetValueAsObject(KELOFileInfoProperty::FileName, AFileURI);
  AInfo->SetValueAsInt32(KELOFileInfoProperty::BitRate, BitRate);
  AInfo->SetValueAsInt32(KELOFileInfoProperty::Channels, Channels);
  AInfo->SetValueAsInt32(KELOFileInfoProperty::SampleRate, SampleRate);
  AInfo->SetValueAsInt64(KELOFileInfoProperty::FileSize, Length);
  AInfo->SetValueAsFloat(KELOFileInfoProperty::Duration, Length / BytesPerSecond);

  if (std::optional<TKELOCompactDiskTrackSummary> Summary = QueryTrackInfo(DiskNumber, TrackNumber)) {
    if (Summary->Title.empty()) Summary->Title = UnknownTitle(TrackNumber);
    WriteText(AInfo, KELOFileInfoProperty::Album, Summary->Album);
    WriteText(AInfo, KELOFileInfoProperty::AlbumArtist, Summary->AlbumArtist);
    WriteText(AInfo, KELOFileInfoProperty::Artist, Summary->Artist);
    WriteText(AInfo, KELOFileInfoProperty::Date, Summary->Date);
    WriteText(AInfo, KELOFileInfoProperty::Genre, Summary->Genre);
    WriteText(AInfo, KELOFileInfoProperty::Title, Summary->Title);
  } else {
    WriteText(AInfo, KELOFileInfoProperty::Title, UnknownTitle(TrackNumber));
  }
  return S_OK;
}

// The local cache as one request sees it: absent when there is none, and from its first read
// that fails to the end of the request. Writes go to it only while no read of it ever failed.
class TKELOCDDAFileInfoProvider::TRequestCache {
 public:
  TRequestCache(TKELOLocalCDDB* ACache, std::atomic<bool>& AUnreadable) : FCache(ACache), FUnreadable(AUnreadable) {}

  std::optional<TKELOCompactDiskTrackSummary> GetTrackInfo(const TKELOCompactDiskID& ID, int32_t ATrackNumber) {
    return Read([&] { return FCache->GetTrackInfo(ID, ATrackNumber); }, std::optional<TKELOCompactDiskTrackSummary>());
  }
  bool HoldsDisk(const TKELOCompactDiskID& ID) {
    return Read([&] { return FCache->HoldsDisk(ID); }, false);
  }
  bool IsUnknownDisk(const TKELOCompactDiskID& ID) {
    return Read([&] { return FCache->IsUnknownDisk(ID); }, false);
  }
  // Stores the disc; false when the cache is absent or unreadable, or the store failed
  // (read-only, full or locked), which leaves nothing of the disc stored.
  bool Add(const TKELOCompactDisk& ADisk) {
    if (!FCache || FUnreadable.load(std::memory_order_relaxed)) return false;
    try {
      FCache->Add(ADisk);
      return true;
    } catch (const EKELOError&) {
      return false;
    }
  }

 private:
  template <class TRead, class TResult>
  TResult Read(const TRead& ARead, TResult AAbsent) {
    if (!FCache) return AAbsent;
    try {
      return ARead();
    } catch (const EKELOError&) {
      FCache = nullptr;
      FUnreadable.store(true, std::memory_order_relaxed);
      return AAbsent;
    }
  }

  TKELOLocalCDDB* FCache;
  std::atomic<bool>& FUnreadable;
};

std::optional<TKELOCompactDiskTrackSummary> TKELOCDDAFileInfoProvider::QueryTrackInfo(int32_t ADiskNumber,
                                                                                      int32_t ATrackNumber) {
  const TKELOCompactDiskID ID = TKELOCDDAHelper::GetID(ADiskNumber);
  if (auto FromCDText = FCDTextProvider->GetTrackInfo(ID.CDDB, ADiskNumber, ATrackNumber)) return FromCDText;
  // The cache keys every entry by the CDDB identifier: without one, a stored or marked entry
  // would answer for every disc that lacks one too.
  if (!ID.CDDB.empty())
    if (auto Named = QueryStoredOrOnline(ID, ATrackNumber)) return Named;
  // No source names the track: what the disc's CD-Text says of the disc still holds.
  return FCDTextProvider->GetDiscInfo(ID.CDDB, ADiskNumber);
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDDAFileInfoProvider::QueryStoredOrOnline(const TKELOCompactDiskID& AID,
                                                                                          int32_t ATrackNumber) {
  TRequestCache Cache(FLocalDB.get(), FLocalDBUnreadable);
  if (auto Stored = Cache.GetTrackInfo(AID, ATrackNumber)) return Stored;
  if (auto Kept = FFetchedDisks.GetTrackInfo(AID, ATrackNumber)) return Kept;
  // A disc answered before is not asked for again: asking would bring the same answer. It is
  // read once more, since another request may have stored it whole since the reads above.
  if (Cache.HoldsDisk(AID)) return Cache.GetTrackInfo(AID, ATrackNumber);
  if (FFetchedDisks.Holds(AID)) return FFetchedDisks.GetTrackInfo(AID, ATrackNumber);
  return DownloadDiskInfo(Cache, AID, ATrackNumber);
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDDAFileInfoProvider::DownloadDiskInfo(TRequestCache& ACache,
                                                                                        const TKELOCompactDiskID& AID,
                                                                                        int32_t ATrackNumber) {
  if (ACache.IsUnknownDisk(AID)) return std::nullopt;
  if (FNoInternetConnection.load(std::memory_order_relaxed)) return std::nullopt;
  if (AID.MusicBrainz.empty()) return std::nullopt;

  auto Disk = std::make_unique<TKELOCompactDisk>();
  Disk->ID = AID;
  if (!FMusicBrainz->FetchDiskInfo(*Disk)) {
    FNoInternetConnection.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
  // An online answer reaches the player through the local cache; what the cache cannot store,
  // or cannot give back, is kept here instead, so the names are not lost.
  if (ACache.Add(*Disk)) {
    if (Disk->Tracks.Count() == 0) return std::nullopt;
    if (auto Stored = ACache.GetTrackInfo(AID, ATrackNumber)) return Stored;
    if (ACache.HoldsDisk(AID)) return std::nullopt;  // stored whole, without this track
  }
  FFetchedDisks.Keep(std::move(Disk));
  return FFetchedDisks.GetTrackInfo(AID, ATrackNumber);
}

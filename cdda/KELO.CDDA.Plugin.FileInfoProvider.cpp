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

TKELOCDDAFileInfoProvider::~TKELOCDDAFileInfoProvider() {
  FCDTextProvider.reset();
  FMusicBrainz.reset();
  FLocalDB.reset();
}

HRESULT KELO_CALL TKELOCDDAFileInfoProvider::GetFileInfo(IKELOString* FileURI, IKELOFileInfo* Info) noexcept {
  return KELOGuard([&] { return WriteFileInfo(FileURI, Info); });
}

HRESULT TKELOCDDAFileInfoProvider::WriteFileInfo(IKELOString* FileURI, IKELOFileInfo* Info) {
  if (!Info) return E_POINTER;
  const auto Address = TKELOCDDAHelper::DecodeFileURI(HostStringToText(FileURI));
  if (!Address) return E_FAIL;
  const int32_t DiskNumber = Address->Disk;
  const int32_t TrackNumber = Address->Track;
  const auto Length = static_cast<int32_t>(
      BASS_CD_GetTrackLength(static_cast<uint32_t>(DiskNumber), static_cast<uint32_t>(TrackNumber)));
  if (Length <= 0) return E_FAIL;

  WriteText(Info, KELOFileInfoProperty::TrackNumber, IntToText(TrackNumber + 1));
  Info->SetValueAsObject(KELOFileInfoProperty::FileName, FileURI);
  Info->SetValueAsInt32(KELOFileInfoProperty::BitRate, BitRate);
  Info->SetValueAsInt32(KELOFileInfoProperty::Channels, Channels);
  Info->SetValueAsInt32(KELOFileInfoProperty::SampleRate, SampleRate);
  Info->SetValueAsInt64(KELOFileInfoProperty::FileSize, Length);
  Info->SetValueAsFloat(KELOFileInfoProperty::Duration, Length / BytesPerSecond);

  if (std::optional<TKELOCompactDiskTrackSummary> Summary = QueryTrackInfo(DiskNumber, TrackNumber)) {
    if (Summary->Title.empty()) Summary->Title = UnknownTitle(TrackNumber);
    WriteText(Info, KELOFileInfoProperty::Album, Summary->Album);
    WriteText(Info, KELOFileInfoProperty::AlbumArtist, Summary->AlbumArtist);
    WriteText(Info, KELOFileInfoProperty::Artist, Summary->Artist);
    WriteText(Info, KELOFileInfoProperty::Date, Summary->Date);
    WriteText(Info, KELOFileInfoProperty::Genre, Summary->Genre);
    WriteText(Info, KELOFileInfoProperty::Title, Summary->Title);
  } else {
    WriteText(Info, KELOFileInfoProperty::Title, UnknownTitle(TrackNumber));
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

std::optional<TKELOCompactDiskTrackSummary> TKELOCDDAFileInfoProvider::QueryStoredOrOnline(const TKELOCompactDiskID& ID,
                                                                                          int32_t ATrackNumber) {
  TRequestCache Cache(FLocalDB.get(), FLocalDBUnreadable);
  if (auto Stored = Cache.GetTrackInfo(ID, ATrackNumber)) return Stored;
  if (auto Kept = FFetchedDisks.GetTrackInfo(ID, ATrackNumber)) return Kept;
  // A disc answered before is not asked for again: asking would bring the same answer. It is
  // read once more, since another request may have stored it whole since the reads above.
  if (Cache.HoldsDisk(ID)) return Cache.GetTrackInfo(ID, ATrackNumber);
  if (FFetchedDisks.Holds(ID)) return FFetchedDisks.GetTrackInfo(ID, ATrackNumber);
  return DownloadDiskInfo(Cache, ID, ATrackNumber);
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDDAFileInfoProvider::DownloadDiskInfo(TRequestCache& Cache,
                                                                                        const TKELOCompactDiskID& ID,
                                                                                        int32_t ATrackNumber) {
  if (Cache.IsUnknownDisk(ID)) return std::nullopt;
  if (FNoInternetConnection.load(std::memory_order_relaxed)) return std::nullopt;
  if (ID.MusicBrainz.empty()) return std::nullopt;

  auto Disk = std::make_unique<TKELOCompactDisk>();
  Disk->ID = ID;
  if (!FMusicBrainz->FetchDiskInfo(*Disk)) {
    FNoInternetConnection.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
  // An online answer reaches the player through the local cache; what the cache cannot store,
  // or cannot give back, is kept here instead, so the names are not lost.
  if (Cache.Add(*Disk)) {
    if (Disk->Tracks.Count() == 0) return std::nullopt;
    if (auto Stored = Cache.GetTrackInfo(ID, ATrackNumber)) return Stored;
    if (Cache.HoldsDisk(ID)) return std::nullopt;  // stored whole, without this track
  }
  FFetchedDisks.Keep(std::move(Disk));
  return FFetchedDisks.GetTrackInfo(ID, ATrackNumber);
}

// The track-info provider: the player hands it a track URI and an empty file-info object; it
// writes the technical properties every CD track shares and the track's names from CD-Text,
// else the local cache "CDDB.db", else MusicBrainz (stored in the cache first, read back
// from there; kept in memory when the cache cannot store it). A disc answered once is not
// asked for again while its answer is held. A track no source knows is titled "AudioTrack "
// and its number.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "cdda/KELO.CDDA.DiskInfo.Fetched.h"
#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"
#include "cdda/KELO.CDDA.DiskInfo.MusicBrainz.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiWrappers.Object.h"

class TKELOCDDAFileInfoProvider : public TKELOImplements<TInterfacedObjectEx, IKELOExtensionFileInfoProvider> {
 public:
  // The database file in the player's profile folder.
  static constexpr std::u16string_view DatabaseFileName = u"CDDB.db";

  // Opens "CDDB.db" in the profile folder; without a profile folder, or with a file that cannot
  // serve as the cache, the provider works without the cache.
  TKELOCDDAFileInfoProvider();

  // S_OK for an audio track of a disc in a drive; E_FAIL, Info untouched, for a file that is no
  // track URI or a track without audio; E_UNEXPECTED when an error was raised on the way (the
  // properties written before it stay).
  HRESULT KELO_CALL GetFileInfo(IKELOString* FileURI, IKELOFileInfo* Info) noexcept override;  // 3

 protected:
  ~TKELOCDDAFileInfoProvider() override;

 private:
  // The tags of the track from the first source that knows it; none when no source does.
  std::optional<TKELOCompactDiskTrackSummary> QueryTrackInfo(int32_t ADiskNumber, int32_t ATrackNumber);
  // Looks the disc up online and answers track ATrackNumber from what was fetched.
  std::optional<TKELOCompactDiskTrackSummary> DownloadDiskInfo(const TKELOCompactDiskID& ID, int32_t ATrackNumber);
  // Hands the disc to the local cache; false when there is none or it could not store it.
  bool Store(const TKELOCompactDisk& ADisk);
  HRESULT WriteFileInfo(IKELOString* FileURI, IKELOFileInfo* Info);

  std::unique_ptr<TKELOCDTextProvider> FCDTextProvider;
  std::unique_ptr<TKELOMusicBrainzDB> FMusicBrainz;
  std::unique_ptr<TKELOLocalCDDB> FLocalDB;  // empty when the cache cannot be used
  TKELOFetchedDisks FFetchedDisks;
  // Set by the first failed online lookup and never cleared: no request goes online after it.
  std::atomic<bool> FNoInternetConnection{false};
};

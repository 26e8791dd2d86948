// The track-info provider: the player hands it a track URI and an empty file-info object; it
// writes the technical properties every CD track shares and the track's names from CD-Text,
// else the local cache "CDDB.db", else MusicBrainz (stored in the cache first, read back
// from there; kept in memory when the cache cannot store it). A disc answered once is not
// asked for again while its answer is held. A track no source knows is titled "AudioTrack "
// and its number, with the album texts the disc's CD-Text may still give.
//
// A cache that fails on reading (a damaged file) is absent for the rest of that request, and
// from then on nothing is written into it: the other sources name the track, what is fetched is
// kept in memory, and the file stays as it is for its user to repair.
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
  class TRequestCache;

  // The tags of the track from the first source that knows it; else the disc's own CD-Text
  // texts; none when no source says anything.
  std::optional<TKELOCompactDiskTrackSummary> QueryTrackInfo(int32_t ADiskNumber, int32_t ATrackNumber);
  // The local cache, what was fetched before, then the web service.
  std::optional<TKELOCompactDiskTrackSummary> QueryStoredOrOnline(const TKELOCompactDiskID& AID, int32_t ATrackNumber);
  // Looks the disc up online and answers track ATrackNumber from what was fetched.
  std::optional<TKELOCompactDiskTrackSummary> DownloadDiskInfo(TRequestCache& ACache, const TKELOCompactDiskID& AID,
                                                               int32_t ATrackNumber);
  HRESULT WriteFileInfo(IKELOString* AFileURI, IKELOFileInfo* AInfo);

  std::unique_ptr<TKELOCDTextProvider> FCDTextProvider;
  std::unique_ptr<TKELOMusicBrainzDB> FMusicBrainz;
  std::unique_ptr<TKELOLocalCDDB> FLocalDB;  // empty when the cache cannot be used
  // Set by the first read of the cache that failed: nothing is written into the file after it.
  std::atomic<bool> FLocalDBUnreadable{false};
  TKELOFetchedDisks FFetchedDisks;
  // Set by the first failed online lookup and never cleared: no request goes online after it.
  std::atomic<bool> FNoInternetConnection{false};
};

/*
 * Puts into one clause why a disc has no track names. WhyUnnamed tests the session's options, its
 * web report and the local cache in a fixed order, and the first case that fits supplies the text.
 * When the web service was asked and does not know the disc, SubmitAddress rebuilds the table of
 * contents from the track lengths BASS reports and adds it to the link.
 */
#include "tools/kelo-host/KeloHost.NameSources.h"

#include "platform/bass/KELOSimBASS.h"
#include "tools/kelo-host/KeloHost.Cache.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

constexpr uint32_t BytesPerSector = 2352;
constexpr uint32_t FirstSector = 150;  // the two-second lead-in the table of contents counts

// A cache that raises EKeloHostFailure counts as holding no mark: the answer only picks the
// wording of a message, so it must not end the command.
bool MarkedUnknown(const TKeloHostSession& Session, const std::string& CDDB) {
  if (CDDB.empty()) return false;
  try {
    const TKeloHostCacheContents Contents = TKeloHostCache(TKeloHostCache::FileIn(Session.ProfileFolder())).List();
    for (const std::u16string& Unknown : Contents.Unknowns)
      if (Unknown == UTF8ToText(CDDB)) return true;
  } catch (const EKeloHostFailure&) {
  }
  return false;
}

}  // namespace

std::string SubmitAddress(const TKeloHostDrive& Drive, const std::string& MusicBrainzID) {
  // The offsets follow from the tracks' lengths: each track starts where the one before ends.
  const DWORD Index = static_cast<DWORD>(Drive.Index);
  const DWORD Tracks = BASS_CD_GetTracks(Index);
  if (Tracks == static_cast<DWORD>(-1) || Tracks == 0) return "https://musicbrainz.org/cdtoc/attach?id=" + MusicBrainzID;
  std::string Offsets;
  uint64_t Sector = FirstSector;
  for (DWORD Track = 0; Track < Tracks; ++Track) {
    Offsets += " " + std::to_string(Sector);
    // Tracks of 35280000 and 23520000 bytes are 15000 and 10000 sectors: they start at 150 and
    // 15150, and Sector ends at 25150, the lead-out.
    Sector += BASS_CD_GetTrackLength(Index, Track) / BytesPerSector;
  }
  // First track, last track, lead-out, then the offsets: the example above gives
  // "1+2+25150+150+15150" once the spaces are replaced.
  std::string TOC = "1 " + std::to_string(Tracks) + " " + std::to_string(Sector) + Offsets;
  for (char& Character : TOC)
    if (Character == ' ') Character = '+';
  return "https://musicbrainz.org/cdtoc/attach?id=" + MusicBrainzID + "&tracks=" + std::to_string(Tracks) +
         "&toc=" + TOC;
}

std::string WhyUnnamed(TKeloHostSession& Session, const TKeloHostDrive& Drive) {
  const TKeloHostDiscIDs IDs = DiscIdentifiers(Drive);
  if (Session.Options().Offline) return "no CD-Text, none in the local cache, and --offline asks no web service";
  const TKeloHostWebReport Web = Session.WebReport();
  const bool Unknown = MarkedUnknown(Session, IDs.CDDB);
  // A failure is tested before the unknown mark, because the mark may stem from an earlier lookup.
  if (Web.Requests > 0 && Web.LastFailed)
    return "no CD-Text, none in the local cache, and the web service could not answer: " + Web.LastReason;
  if (Web.Requests > 0 && Unknown)
    return "the web service does not know this disc; it can be added at " + SubmitAddress(Drive, IDs.MusicBrainz);
  if (Web.Requests > 0) return "no CD-Text, none in the local cache, and the web service's answer names no track";
  if (Unknown)
    return "the local cache holds it as unknown to the web service (kelo-host cache forget " +
           HostText(std::u16string{Drive.Letter}) + " asks again)";
  if (IDs.MusicBrainz.empty()) return "no CD-Text, and no disc id to look up";
  return "no CD-Text, none in the local cache, and the web service was not asked (off line after a failed request)";
}

#include "tools/kelo-host/KeloHost.NameSources.h"

#include <filesystem>
#include <vector>

#include "platform/bass/exports/KELOSimBASS.h"
#include "tools/kelo-host/KeloHost.Cache.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

constexpr uint32_t BytesPerSector = 2352;
constexpr uint32_t FirstSector = 150;  // the two-second lead-in the table of contents counts

// What the local cache file says of a disc.
struct TCacheLook {
  bool Exists = false;
  std::string Unreadable;  // SQLite's reason when the file cannot be read
  bool Unknown = false;    // marked as unknown to the web service
  bool Stored = false;     // stored with its tracks
};

TCacheLook LookInCache(const TKeloHostSession& Session, const std::string& CDDB) {
  TCacheLook Look;
  const std::filesystem::path File = TKeloHostCache::FileIn(Session.ProfileFolder());
  std::error_code Ignored;
  Look.Exists = std::filesystem::is_regular_file(File, Ignored);
  if (!Look.Exists) return Look;
  try {
    const TKeloHostCacheContents Contents = TKeloHostCache(File).List();
    const std::u16string Key = UTF8ToText(CDDB);
    for (const std::u16string& Unknown : Contents.Unknowns) Look.Unknown = Look.Unknown || Unknown == Key;
    for (const TKeloHostCachedDisc& Disc : Contents.Discs) Look.Stored = Look.Stored || (Disc.CDDB == Key && Disc.Tracks > 0);
  } catch (const EKeloHostCacheUnreadable& Failure) {
    Look.Unreadable = Failure.Reason;
  } catch (const EKeloHostFailure&) {
  }
  return Look;
}

std::string CDTextClause(const TKeloHostDrive& Drive, bool DiscNamed, const TCacheLook& Cache) {
  if (DriveID(Drive, BASS_CDID_TEXT).empty()) return "no CD-Text";
  // Album texts with no title, and none stored from the web service: the disc's own.
  return DiscNamed && !Cache.Stored ? "the CD-Text names only the disc" : "the CD-Text names no track";
}

// What became of the web lookup, for a disc that has both identifiers and no unknown mark from
// before this run.
std::string WebClause(TKeloHostSession& Session, const TKeloHostDrive& Drive, const TKeloHostDiscIDs& IDs,
                      const TCacheLook& Cache) {
  if (Session.Options().Offline) return "--offline asks no web service";
  if (IDs.MusicBrainz.empty()) return "there is no disc id to look up on the web service";
  const TKeloHostWebReport Web = Session.WebReport();
  if (Web.Requests == 0) return "the web service was not asked";
  if (Web.LastFailed) return "the web service could not answer: " + Web.LastReason;
  // One request is the disc's alone; a second one asked for the release it is on.
  if (Cache.Unknown && Web.Requests == 1)
    return "the web service does not know this disc; it can be added at " + SubmitAddress(Drive, IDs.MusicBrainz);
  if (Cache.Unknown) return "the web service's release of this disc lists no track";
  if (Cache.Stored) return "the web service gives its tracks no titles";
  // Answered, yet neither stored nor marked in a cache that reads: the plugin refused the answer.
  if (Cache.Exists && Cache.Unreadable.empty())
    return "the plugin refused the web service's answer (taken as a failed request: nothing stored)";
  return "the web service's answer names no track";
}

// "a, b, and c"; "a, and b"; "a".
std::string Listed(const std::vector<std::string>& Clauses) {
  std::string Text;
  for (size_t Index = 0; Index < Clauses.size(); ++Index) {
    if (Index > 0) Text += Index + 1 == Clauses.size() ? ", and " : ", ";
    Text += Clauses[Index];
  }
  return Text;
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

std::string WhyUnnamed(TKeloHostSession& Session, const TKeloHostDrive& Drive, bool DiscNamed) {
  const TKeloHostDiscIDs IDs = DiscIdentifiers(Drive);
  const TCacheLook Cache = IDs.CDDB.empty() ? TCacheLook() : LookInCache(Session, IDs.CDDB);
  std::vector<std::string> Clauses = {CDTextClause(Drive, DiscNamed, Cache)};
  // The plugin keys the cache by the CDDB identifier and asks the web service only for a disc
  // it can store there.
  if (IDs.CDDB.empty()) {
    Clauses.push_back("no CDDB identifier, so neither the local cache nor the web service is asked");
    return Listed(Clauses);
  }
  if (!Cache.Unreadable.empty()) {
    Clauses.push_back("the local cache cannot be read: " + Cache.Unreadable);
  } else if (Cache.Unknown && Session.WebReport().Requests == 0) {
    Clauses.push_back("the local cache holds it as unknown to the web service (kelo-host cache forget " +
                      HostText(std::u16string{Drive.Letter}) + " asks again)");
    return Listed(Clauses);
  } else if (Cache.Stored && Session.WebReport().Requests == 0) {
    Clauses.push_back("the local cache gives its tracks no titles");
    return Listed(Clauses);
  } else if (!Cache.Stored) {
    Clauses.push_back("none in the local cache");
  }
  Clauses.push_back(WebClause(Session, Drive, IDs, Cache));
  return Listed(Clauses);
}

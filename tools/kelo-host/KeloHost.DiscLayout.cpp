/*
 * Puts together the disc's track table from BASSCD and the drive's subchannel. The starts come
 * from the CDDB query or, failing that, from added-up track lengths; both ways count the lead-in,
 * so ReadDiscLayout subtracts it once for either. It then asks for each track's length, pregap and
 * ISRC by zero-based position, while the layout numbers tracks from 1.
 */
#include "tools/kelo-host/KeloHost.DiscLayout.h"

#include <cstdio>
#include <sstream>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "tools/kelo-host/KeloHost.Discs.h"

namespace {

constexpr int64_t SectorBytes = 2352;

// The CDDB query "id count start... seconds": the starts with the lead-in, one per track.
std::vector<int32_t> QueryStarts(const std::string& Query, std::string& ID) {
  // From "06019002 2 150 15150 402" this takes the ID and the starts 150 and 15150, leaving the
  // seconds unread. ID is filled even when the rest is missing, so a drive that gives the id alone
  // still has it in the layout.
  std::istringstream Words(Query);
  size_t Count = 0;
  std::vector<int32_t> Starts;
  if (!(Words >> ID) || !(Words >> Count) || Count > 99) return {};
  for (int32_t Start = 0; Starts.size() < Count && Words >> Start;) Starts.push_back(Start);
  // A query with fewer starts than it promises is dropped whole, which sends the caller to the
  // track lengths.
  return Starts.size() == Count ? Starts : std::vector<int32_t>{};
}

// Without a query (a drive that gives the id alone), each track starts where the one before ends.
std::vector<int32_t> StartsFromLengths(DWORD Drive) {
  const DWORD Count = BASS_CD_GetTracks(Drive);
  std::vector<int32_t> Starts;
  int64_t Start = KeloHostLeadIn;
  for (DWORD Track = 0; Count != static_cast<DWORD>(-1) && Track < Count && Track < 99; ++Track) {
    Starts.push_back(static_cast<int32_t>(Start));
    const DWORD Length = BASS_CD_GetTrackLength(Drive, Track);
    // A length that cannot be read adds nothing, so the next track gets the same start.
    if (Length != static_cast<DWORD>(-1)) Start += static_cast<int32_t>(Length) / SectorBytes;
  }
  return Starts;
}

}  // namespace

bool TKeloHostDiscLayout::AllAudio() const {
  // A layout without tracks is not all audio.
  for (const TKeloHostLayoutTrack& Track : Tracks)
    if (!Track.Audio) return false;
  return !Tracks.empty();
}

int32_t TKeloHostDiscLayout::AudioEnd() const {
  // Searching from the back passes over data tracks that follow the audio.
  for (auto Track = Tracks.rbegin(); Track != Tracks.rend(); ++Track)
    if (Track->Audio) return Track->Start + Track->Sectors;
  return 0;
}

TKeloHostDiscLayout ReadDiscLayout(const TKeloHostDrive& Drive) {
  TKeloHostDiscLayout Layout;
  const TKeloHostDiscIDs IDs = DiscIdentifiers(Drive);
  Layout.MusicBrainz = IDs.MusicBrainz;
  std::vector<int32_t> Starts = QueryStarts(IDs.CDDB, Layout.CDDB);
  const DWORD Index = static_cast<DWORD>(Drive.Index);
  // Noted before the fallback fills Starts, or added-up starts would pass for the drive's own.
  Layout.StartsKnown = !Starts.empty();
  if (Starts.empty()) Starts = StartsFromLengths(Index);
  const int32_t Letter = Drive.Letter - u'A';
  for (size_t Position = 0; Position < Starts.size(); ++Position) {
    const DWORD Track = static_cast<DWORD>(Position);
    TKeloHostLayoutTrack Entry;
    Entry.Number = static_cast<int32_t>(Position) + 1;
    Entry.Start = Starts[Position] - KeloHostLeadIn;
    const DWORD Length = BASS_CD_GetTrackLength(Index, Track);
    // Both the error value -1 and a length of 0 mark the track as not audio, and its Sectors stay
    // 0.
    Entry.Audio = Length != static_cast<DWORD>(-1) && static_cast<int32_t>(Length) > 0;
    Entry.Sectors = Entry.Audio ? static_cast<int32_t>(Length / SectorBytes) : 0;
    Entry.Pregap = std::max(KELOSim_GetTrackPregap(Letter, static_cast<int32_t>(Position)), 0);
    Entry.ISRC = DriveID(Drive, BASS_CDID_ISRC + Track);
    if (Entry.Audio) {
      // Numbers start at 1, so 0 means that no audio track has been met yet.
      if (Layout.FirstAudio == 0) Layout.FirstAudio = Entry.Number;
      Layout.LastAudio = Entry.Number;
    }
    Layout.Tracks.push_back(std::move(Entry));
  }
  return Layout;
}

std::string SectorTime(int64_t Sectors) {
  char Text[32];
  // 15005 sectors give 03:20:05. Minutes do not roll over into hours: 337500 sectors give
  // 75:00:00.
  std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", static_cast<long long>(Sectors / (60 * KeloHostFramesPerSecond)),
                static_cast<long long>(Sectors / KeloHostFramesPerSecond % 60),
                static_cast<long long>(Sectors % KeloHostFramesPerSecond));
  return Text;
}

// kelo-host tracks D: the disc in the drive as the plugin names it, its identifiers, and the names
// its track-info provider gives the tracks (or why there are none).
#include <algorithm>

#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.NameSources.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Characters on the terminal, for aligning columns (a surrogate pair is one).
size_t Width(std::u16string_view Text) {
  return static_cast<size_t>(std::count_if(Text.begin(), Text.end(), [](char16_t C) { return C < 0xDC00 || C > 0xDFFF; }));
}

std::string Padded(std::u16string_view Text, size_t Columns) {
  return HostText(Text) + std::string(Columns > Width(Text) ? Columns - Width(Text) : 0, ' ');
}

void PrintRow(const std::string& Number, const std::string& Time, const std::string& Title, const std::string& Artist) {
  char Start[32];
  std::snprintf(Start, sizeof Start, "%3s  %5s  ", Number.c_str(), Time.c_str());
  std::string Line = Start + Title + "  " + Artist;
  Line.erase(Line.find_last_not_of(' ') + 1);
  std::printf("%s\n", Line.c_str());
}

// Whether a source gave the track a title of its own, not the provider's "AudioTrack N".
bool Titled(const TKeloHostTrackInfo& Track) {
  return Track.Named && Track.Title != u"AudioTrack " + Track.Number;
}

// "Album  by Album artist  (date, genre)", from the first track a source knew; for a disc no
// source knew, why.
std::string AlbumLine(TKeloHostSession& Session, const TKeloHostDrive& Drive,
                      const std::vector<TKeloHostTrackInfo>& Tracks) {
  const auto Named = std::find_if(Tracks.begin(), Tracks.end(), [](const auto& Track) { return Track.Named; });
  if (Named == Tracks.end()) return "(unnamed disc: " + WhyUnnamed(Session, Drive, false) + ")";
  std::string Line = Named->Album.empty() ? "(no album title)" : HostText(Named->Album);
  if (!Named->AlbumArtist.empty()) Line += "  by " + HostText(Named->AlbumArtist);
  std::string Details = HostText(Named->Date);
  if (!Named->Genre.empty()) Details += (Details.empty() ? "" : ", ") + HostText(Named->Genre);
  if (!Details.empty()) Line += "  (" + Details + ")";
  return Line;
}

int RunTracks(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  const std::optional<char16_t> Letter = Args.size() == 1 ? DriveLetterArgument(Args[0]) : std::nullopt;
  if (!Letter) return Fail("tracks needs one drive letter, such as D", KeloHostExitUsage);
  const TKeloHostDrive Drive = FindDrive(Session, *Letter);
  std::vector<TKeloHostTrackInfo> Tracks;
  for (const std::u16string& URI : DiscTrackURIs(Session, Drive)) Tracks.push_back(ReadTrackInfo(Session, URI));

  size_t TitleWidth = Width(u"title");
  for (const TKeloHostTrackInfo& Track : Tracks) TitleWidth = std::max(TitleWidth, Width(Track.Title));
  std::printf("%s:  %s\n", HostText(std::u16string{Drive.Letter}).c_str(), AlbumLine(Session, Drive, Tracks).c_str());
  const TKeloHostDiscIDs IDs = DiscIdentifiers(Drive);
  std::printf("    CDDB %s, MusicBrainz %s\n", IDs.CDDB.empty() ? "(none)" : HostText(IDs.CDDB).c_str(),
              IDs.MusicBrainz.empty() ? "(none)" : HostText(IDs.MusicBrainz).c_str());
  // A disc named without a title for any of its tracks: why they have none.
  const bool DiscNamed = std::any_of(Tracks.begin(), Tracks.end(), [](const auto& Track) { return Track.Named; });
  if (DiscNamed && std::none_of(Tracks.begin(), Tracks.end(), Titled))
    std::printf("    (tracks unnamed: %s)\n", WhyUnnamed(Session, Drive, true).c_str());
  PrintRow("#", "time", Padded(u"title", TitleWidth), "artist");
  for (const TKeloHostTrackInfo& Track : Tracks) {
    if (Failed(Track.Result))
      PrintRow(HostText(Track.Number), "", HostText(Track.URI),
               "(the track-info provider answered " + ResultText(Track.Result) + ")");
    else
      PrintRow(HostText(Track.Number), DurationText(Track.Bytes), Padded(Track.Title, TitleWidth),
               HostText(Track.Artist));
  }
  return KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("tracks", "D", "the disc in drive D: names and identifiers", RunTracks);

/*
 * Builds the text of the rip log in memory from a rip's summary; it touches no file itself.
 * RipLogText writes the heading, then an entry for each track of the rip, then the data tracks,
 * and adds up the totals on the way. TrackEntry chooses the shape of an entry by what became of
 * the track: kept, failed without a file, or written with checksums.
 */
#include "tools/kelo-host/KeloHost.RipLog.h"

#include <cstdio>

#include "KeloVersion.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Pads with zeros to eight digits, so 255 gives 000000FF and checksums line up.
std::string Hex(uint32_t Value) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%08X", Value);
  return Text;
}

std::string Line(const char* Label, const std::string& Value) {
  char Start[32];
  // Pads the label to 14 columns so the values align; a longer label would push its value to the
  // right.
  std::snprintf(Start, sizeof Start, "%-14s", Label);
  return std::string(Start) + Value + "\n";
}

std::string Sectors(int64_t Count) {
  return SectorTime(Count) + " (" + std::to_string(Count) + (Count == 1 ? " sector)" : " sectors)");
}

std::string DiscLine(const TKeloHostDiscLayout& Disc) {
  std::string Text = "CDDB " + (Disc.CDDB.empty() ? std::string("(none)") : Disc.CDDB) + ", MusicBrainz " +
                     (Disc.MusicBrainz.empty() ? std::string("(none)") : Disc.MusicBrainz);
  // The AccurateRip identifier is computed from the tracks' start sectors, so it is left out when
  // the starts are unknown, and also when the disc is not all audio.
  if (!Disc.AllAudio() || !Disc.StartsKnown) return Text;
  std::vector<int32_t> Starts;
  for (const TKeloHostLayoutTrack& Track : Disc.Tracks) Starts.push_back(Track.Start);
  return Text + ", AccurateRip " + AccurateRipDiscID(Starts, Disc.AudioEnd());
}

// Known: the drive gave the track's start.
std::string TrackEntry(const TKeloHostRippedTrack& Track, bool Known) {
  char Heading[16];
  std::snprintf(Heading, sizeof Heading, "Track %02d", Track.Number);
  std::string Text = std::string(Heading) + "  " + TextToUTF8(Track.Tags.Title) + "\n";
  Text += "  " + Line("File", PathText(Track.File));
  // Without a table of contents there is no layout, and the entry goes on without positions.
  if (const TKeloHostLayoutTrack* Layout = Track.Layout) {
    if (Known) Text += "  " + Line("Start", Sectors(Layout->Start));
    Text += "  " + Line("Length", Sectors(Layout->Sectors));
    Text += "  " + Line("Pregap", Sectors(Layout->Pregap));
    if (!Layout->ISRC.empty()) Text += "  " + Line("ISRC", Layout->ISRC);
  }
  // This run did not sum a kept file, so the entry has to end before the checksums, which would be
  // mere defaults.
  if (Track.Kept) return Text + "  " + Line("Kept", "the file was there already (--force rips it again)") + "\n";
  if (!Track.Record.Written) return Text + "  " + Line("Failed", Track.Failure) + "\n";
  const TKeloHostChecksums& Sums = Track.Record.Checksums;
  Text += "  " + Line("CRC32", Hex(Sums.CRC32));
  Text += "  " + Line("AccurateRip", "v1 " + Hex(Sums.AccurateRipV1) + ", v2 " + Hex(Sums.AccurateRipV2));
  Text += "  " + Line("Unreadable", std::to_string(Track.Record.UnreadableSectors) + " sectors" +
                                        (Track.Record.UnreadableSectors > 0 ? " (silence in their place)" : ""));
  // A written track can have failed too: RipTrack fills the record before it raises for short
  // audio or unreadable sectors. Such an entry shows both the checksums and the reason.
  if (!Track.Failure.empty()) Text += "  " + Line("Failed", Track.Failure);
  return Text + "\n";
}

}  // namespace

std::string RipLogText(const TKeloHostRipSummary& Rip) {
  std::string Text = "kelo-host " KELO_CDDA_VERSION_TEXT " rip log\n\n";
  Text += Line("Program", "kelo-host " KELO_CDDA_VERSION_TEXT ", plugin kelo_cdda " KELO_CDDA_VERSION_TEXT " (" + Rip.Plugin + ")");
  Text += Line("Drive", Rip.Drive);
  Text += Line("Disc", DiscLine(Rip.Disc));
  if (!Rip.Album.Album.empty())
    Text += Line("Album", TextToUTF8(Rip.Album.Album) +
                              (Rip.Album.AlbumArtist.empty() ? "" : " by " + TextToUTF8(Rip.Album.AlbumArtist)));
  Text += Line("Format", Rip.Format == TKeloHostFormat::FLAC ? "FLAC (level 5, each frame verified)" : "WAV");
  Text += "\n";
  int64_t Unreadable = 0;
  size_t Ripped = 0, Kept = 0;
  for (const TKeloHostRippedTrack& Track : Rip.Tracks) {
    Text += TrackEntry(Track, Rip.Disc.StartsKnown);
    Unreadable += Track.Record.UnreadableSectors;
    // A track written with a failure does not count as ripped. Of 10 tracks with 2 kept and 1
    // failed, the result line says 7 of 10 ripped and 2 kept.
    Ripped += !Track.Kept && Track.Failure.empty() ? 1 : 0;
    Kept += Track.Kept ? 1 : 0;
  }
  // Data tracks come after all entries above, whatever their number on the disc.
  for (const TKeloHostLayoutTrack& Track : Rip.Disc.Tracks) {
    if (Track.Audio) continue;
    char Heading[64];
    std::snprintf(Heading, sizeof Heading, "Track %02d  data, not ripped\n\n", Track.Number);
    Text += Heading;
  }
  const std::string KeptText = Kept == 0 ? "" : std::to_string(Kept) + " kept as they were, ";
  Text += Line("Result", std::to_string(Ripped) + " of " + std::to_string(Rip.Tracks.size()) + " audio tracks ripped, " +
                             KeptText + std::to_string(Unreadable) + " sectors unreadable");
  return Text;
}

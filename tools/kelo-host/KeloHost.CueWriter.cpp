/*
 * Builds the cue sheet as one string: remarks and names of the disc first, then a block for each
 * ripped track in the order of Rip.Tracks. Each block looks back at the track before it, because a
 * pregap may lie at the end of that track's file. This decides whether the FILE line comes before
 * the TRACK line or between its two indexes.
 */
#include "tools/kelo-host/KeloHost.CueWriter.h"

#include <cstdio>

#include "KeloVersion.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// A value as the sheet quotes it: on one line, without the quotes a reader could stop at.
std::string Quoted(std::string Text) {
  // The cast keeps UTF-8 bytes from 0x80 up out of the control range where char is signed, so
  // names beyond ASCII pass unchanged.
  for (char& Character : Text)
    if (static_cast<unsigned char>(Character) < 0x20 || Character == '"') Character = Character == '"' ? '\'' : ' ';
  return "\"" + Text + "\"";
}

std::string Quoted(const std::u16string& Value) { return Quoted(TextToUTF8(Value)); }

void AddNames(std::string& Text, const char* Indent, const TKeloHostTags& Tags, bool Album) {
  const std::u16string& Title = Album ? Tags.Album : Tags.Title;
  const std::u16string& Performer = Album ? Tags.AlbumArtist : Tags.Artist;
  // An empty name gets no line, rather than an empty pair of quotes.
  if (!Performer.empty()) Text += std::string(Indent) + "PERFORMER " + Quoted(Performer) + "\n";
  if (!Title.empty()) Text += std::string(Indent) + "TITLE " + Quoted(Title) + "\n";
}

}  // namespace

std::string CueSheetText(const TKeloHostRipSummary& Rip) {
  std::string Text;
  if (!Rip.Album.Genre.empty()) Text += "REM GENRE " + Quoted(Rip.Album.Genre) + "\n";
  if (!Rip.Album.Date.empty()) Text += "REM DATE " + Quoted(Rip.Album.Date) + "\n";
  if (!Rip.Disc.CDDB.empty()) Text += "REM DISCID " + Rip.Disc.CDDB + "\n";
  if (!Rip.Disc.MusicBrainz.empty()) Text += "REM MUSICBRAINZ_DISCID " + Rip.Disc.MusicBrainz + "\n";
  Text += "REM COMMENT \"kelo-host " KELO_CDDA_VERSION_TEXT "\"\n";
  if (!Rip.Disc.AllAudio()) Text += "REM the disc's data tracks are not ripped: this sheet gives its audio only\n";
  AddNames(Text, "", Rip.Album, true);
  const TKeloHostRippedTrack* Previous = nullptr;
  for (const TKeloHostRippedTrack& Track : Rip.Tracks) {
    const TKeloHostLayoutTrack* Layout = Track.Layout;
    // A track with a layout requires Rip.Disc.Tracks to hold entries, since front() is read.
    // Without a layout the track gets no pregap, ISRC or INDEX 00.
    const bool FirstOfDisc = Layout && Layout->Number == Rip.Disc.Tracks.front().Number;
    // The pregap was ripped as the end of the file before: INDEX 00 points into it.
    const bool GapInPrevious = Layout && Layout->Pregap > 0 && !FirstOfDisc && Previous && Previous->Layout &&
                               Previous->Layout->Number + 1 == Layout->Number && Layout->Pregap < Previous->Layout->Sectors;
    char Heading[32];
    std::snprintf(Heading, sizeof Heading, "  TRACK %02d AUDIO\n", Track.Number);
    // When the track before was not ripped, or is no longer than the pregap, there is no file for
    // INDEX 00 to point into, and the track starts plainly with its own file.
    if (!GapInPrevious) Text += "FILE " + Quoted(PathText(Track.File)) + " WAVE\n";
    Text += Heading;
    AddNames(Text, "    ", Track.Tags, false);
    if (Layout && !Layout->ISRC.empty()) Text += "    ISRC " + Layout->ISRC + "\n";
    if (FirstOfDisc && Layout->Pregap > 0)
      Text += "    REM " + SectorTime(Layout->Pregap) + " of the disc before this track are not ripped\n"
              "    PREGAP " + SectorTime(Layout->Pregap) + "\n";
    if (GapInPrevious) {
      // INDEX 00 belongs to the file still open, so the new FILE line must follow it and precede
      // INDEX 01. A pregap of 150 sectors after a track of 15000 starts at 14850, written
      // 03:18:00.
      Text += "    INDEX 00 " + SectorTime(Previous->Layout->Sectors - Layout->Pregap) + "\n";
      Text += "FILE " + Quoted(PathText(Track.File)) + " WAVE\n";
    }
    Text += "    INDEX 01 00:00:00\n";
    Previous = &Track;
  }
  return Text;
}

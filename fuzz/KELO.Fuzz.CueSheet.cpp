// The CUE sheet reader on its own, over any text.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "runtime/KELO.Runtime.CueSheet.h"
#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

// UTF-16 after the mark FF FE (the mark stays: the reader skips it), else UTF-8 as the CD-Text
// reader decodes it; NUL bytes stay in the text either way.
std::u16string SheetText(std::string_view Bytes) {
  // The size test must come first, as both bytes are read. The casts matter where char is signed:
  // there a raw 0xFF byte is -1 and would never equal 0xFF.
  if (Bytes.size() >= 2 && static_cast<uint8_t>(Bytes[0]) == 0xFF && static_cast<uint8_t>(Bytes[1]) == 0xFE)
    return FuzzUTF16(Bytes);
  return UTF8ToText(Bytes);
}

bool IsBlank(char16_t Character) { return Character == u' ' || Character == u'\t'; }

// The lines whose first word is TRACK: each starts a track until 99 are there.
int32_t TrackLines(std::u16string_view Text) {
  // Left in place, the mark would become part of the first word, and a TRACK on the first line
  // would not be counted.
  if (!Text.empty() && Text.front() == 0xFEFF) Text.remove_prefix(1);
  int32_t Count = 0;
  size_t Start = 0;
  // For "TRACK\r\nTRACK" (size 12) the lines are 0 to 5, an empty one at 6, and 7 to 12; Start
  // then becomes 13 and the loop ends with a count of 2. The empty line between CR and LF adds
  // nothing.
  while (Start <= Text.size()) {
    const size_t End = std::min(Text.find_first_of(u"\r\n", Start), Text.size());
    size_t First = Start;
    while (First < End && IsBlank(Text[First])) ++First;
    size_t Last = First;
    while (Last < End && !IsBlank(Text[Last])) ++Last;
    // The whole first word must match, so "TRACKS" and "REM TRACK" do not count; what follows the
    // word is not looked at.
    if (SameTextASCII(Text.substr(First, Last - First), u"TRACK")) ++Count;
    Start = End + 1;
  }
  return Count;
}

bool HoldsLineBreak(const std::u16string& Value) { return Value.find_first_of(u"\r\n") != std::u16string::npos; }

bool SameSheet(const TKELOCueSheet& A, const TKELOCueSheet& B) {
  // Comparing the track counts first keeps every index in the loop below valid for both sheets.
  if (A.TrackCount() != B.TrackCount() || A.Title() != B.Title() || A.Performer() != B.Performer() ||
      A.AlbumArtist() != B.AlbumArtist() || A.Date() != B.Date() || A.Genre() != B.Genre())
    return false;
  for (int32_t Index = 0; Index < A.TrackCount(); ++Index)
    if (A.Track(Index).Title != B.Track(Index).Title || A.Track(Index).Performer != B.Track(Index).Performer)
      return false;
  return true;
}

// Only EKELOError counts as the expected refusal; another exception passes through to the caller.
bool RaisesForTrack(const TKELOCueSheet& Sheet, int32_t Index) {
  try {
    Sheet.Track(Index);
  } catch (const EKELOError&) {
    return true;
  }
  return false;
}

}  // namespace

void FuzzCueSheet(const uint8_t* Data, size_t Size) {
  const std::u16string Text = SheetText(FuzzBytes(Data, Size));
  TKELOCueSheet Sheet;
  Sheet.LoadFromText(Text);

  const int32_t Count = Sheet.TrackCount();
  FuzzCheck(Count >= 0 && Count <= TKELOCueSheet::MaxTracks, "0 to 99 tracks");
  // TrackLines does not stop at the limit, so a text with 120 such lines must give 99 tracks.
  FuzzCheck(Count == std::min(TrackLines(Text), TKELOCueSheet::MaxTracks), "one track per TRACK line, 99 at most");
  // Count is the first index past the end; for a sheet without tracks that is 0.
  FuzzCheck(RaisesForTrack(Sheet, Count) && RaisesForTrack(Sheet, -1), "a track outside the sheet raises");
  for (const std::u16string* Value :
       {&Sheet.Title(), &Sheet.Performer(), &Sheet.AlbumArtist(), &Sheet.Date(), &Sheet.Genre()})
    FuzzCheck(!HoldsLineBreak(*Value), "a value never spans lines");
  for (int32_t Index = 0; Index < Count; ++Index)
    FuzzCheck(!HoldsLineBreak(Sheet.Track(Index).Title) && !HoldsLineBreak(Sheet.Track(Index).Performer),
              "a track's value never spans lines");

  // Loading replaces everything read before.
  TKELOCueSheet Reused;
  // Fills a title, a genre and a track with a performer, so leftovers would show: if Text is
  // empty, a surviving track would make the counts differ.
  Reused.LoadFromText(u"TITLE \"Old\"\r\nREM GENRE Old\r\nTRACK 01 AUDIO\r\n  PERFORMER Old\r\n");
  Reused.LoadFromText(Text);
  FuzzCheck(SameSheet(Reused, Sheet), "a second load forgets the first");
}

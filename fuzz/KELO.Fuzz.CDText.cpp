// The CD-Text reader over raw bytes, as BASSCD hands them over: the data and two NUL bytes.
#include <algorithm>
#include <string>
#include <string_view>

#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "runtime/KELO.Runtime.CueSheet.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

bool IsDigit(char Character) { return Character >= '0' && Character <= '9'; }

// The track number an entry names: a tag (no digit, no "="), digits, "=". 0 for an entry that
// names no track (the disc, or no tag at all); above 99 counts as 100.
int32_t TrackNamed(std::string_view Entry) {
  size_t Digits = 0;
  while (Digits < Entry.size() && !IsDigit(Entry[Digits]) && Entry[Digits] != '=') ++Digits;
  if (Digits == 0 || Digits == Entry.size() || Entry[Digits] == '=') return 0;
  int32_t Number = 0;
  size_t End = Digits;
  for (; End < Entry.size() && IsDigit(Entry[End]); ++End)
    Number = std::min(100, Number * 10 + (Entry[End] - '0'));
  return End < Entry.size() && Entry[End] == '=' ? Number : 0;
}

// The highest track number of 1 to 99 that an entry of the tag list names; 0 when none does.
int32_t HighestTrackNamed(const char* Data) {
  int32_t Highest = 0;
  for (const char* Cursor = Data; *Cursor != 0;) {
    const std::string_view Entry(Cursor);
    Cursor += Entry.size() + 1;
    const int32_t Number = TrackNamed(Entry);
    if (Number <= TKELOCDTextProvider::MaxTrackNumber) Highest = std::max(Highest, Number);
  }
  return Highest;
}

// The CUE form: what the reader makes of the text up to the first NUL must be what the disc got.
void CheckCueSheetForm(const char* Data, const TKELOCompactDisk& Disc) {
  TKELOCueSheet Sheet;
  Sheet.LoadFromText(UTF8ToText(std::string_view(Data)));
  const int32_t Count = Disc.Tracks().Count();
  FuzzCheck(Count == Sheet.TrackCount(), "the CUE form gives the sheet's tracks");
  for (int32_t Index = 0; Index < Count; ++Index) {
    FuzzCheck(Disc.Tracks().Items(Index).Title() == Sheet.Track(Index).Title, "a track's title comes from the sheet");
    FuzzCheck(Disc.Tracks().Items(Index).Artist() == Sheet.Track(Index).Performer,
              "a track's artist comes from the sheet");
  }
  if (Count > 0) FuzzCheck(Disc.Year() == Sheet.Date(), "the disc's date comes from the sheet");
}

}  // namespace

void FuzzCDText(const uint8_t* Data, size_t Size) {
  std::string Raw(FuzzBytes(Data, Size));
  Raw.append(2, '\0');

  TKELOCompactDisk Disc;
  const bool Loaded = TKELOCDTextProvider::Load(Disc, Raw.c_str());
  const int32_t Count = Disc.Tracks().Count();
  FuzzCheck(Loaded == (Count > 0), "Load answers whether the disc got a track");
  FuzzCheck(Count <= TKELOCDTextProvider::MaxTrackNumber, "no more than 99 tracks");

  if (const int32_t Highest = HighestTrackNamed(Raw.c_str()); Highest > 0)
    FuzzCheck(Count == Highest, "the tag list makes exactly the tracks up to the highest number named");
  else
    CheckCueSheetForm(Raw.c_str(), Disc);

  if (Count > 0 && Disc.Artist().empty())
    FuzzCheck(Disc.Tracks().First().Artist().empty(), "an empty disc artist is taken from the first track");
}

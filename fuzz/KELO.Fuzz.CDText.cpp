// The CD-Text reader over raw bytes, as BASSCD hands them over: the data and two NUL bytes. The
// input's first byte is the disc's track count (modulo 100; 0: not known), the rest the data.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "runtime/KELO.Runtime.CueSheet.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

bool IsDigit(char Character) { return Character >= '0' && Character <= '9'; }

// What one tag-list entry says about a track: a tag (no digit, no "="), digits, "=", the value.
struct TTrackEntry {
  std::string_view Tag;
  int32_t Number = 0;  // 0: the entry names no track; above 99 counts as 100
  std::string_view Value;
};

TTrackEntry TrackEntryOf(std::string_view Entry) {
  TTrackEntry Result;
  size_t Digits = 0;
  while (Digits < Entry.size() && !IsDigit(Entry[Digits]) && Entry[Digits] != '=') ++Digits;
  if (Digits == 0 || Digits == Entry.size() || Entry[Digits] == '=') return Result;
  int32_t Number = 0;
  size_t End = Digits;
  for (; End < Entry.size() && IsDigit(Entry[End]); ++End) Number = std::min(100, Number * 10 + (Entry[End] - '0'));
  if (End == Entry.size() || Entry[End] != '=') return Result;
  Result.Tag = Entry.substr(0, Digits);
  Result.Number = Number;
  Result.Value = Entry.substr(End + 1);
  return Result;
}

bool IsTag(std::string_view Tag, std::u16string_view Name) { return SameTextASCII(ASCIIToText(Tag), Name); }

// The tracks the tag list describes: each TITLE or PERFORMER (no other tag makes a track) names
// the track its number gives, and the tracks run up to the highest one named, each with the last
// TITLE and PERFORMER given for it. Numbers of 1 to 99 of every tag count from 1; when they reach
// past a disc of n tracks, they are the disc's own, from k to k + n - 1; else, with an entry 1,
// they count from 1 and those past n name nothing; else they name nothing.
struct TTagListModel {
  std::vector<std::u16string> Titles;
  std::vector<std::u16string> Artists;
};

std::vector<TTrackEntry> TrackEntriesOf(const char* Data) {
  std::vector<TTrackEntry> Entries;
  for (const char* Cursor = Data; *Cursor != 0;) {
    const std::string_view Entry(Cursor);
    Cursor += Entry.size() + 1;
    const TTrackEntry Track = TrackEntryOf(Entry);
    if (Track.Number >= 1 && Track.Number <= TKELOCDTextProvider::MaxTrackNumber) Entries.push_back(Track);
  }
  return Entries;
}

// The number of the disc's first track as the entries give it; 0 when they name no track.
int32_t FirstNumberOf(const std::vector<TTrackEntry>& Entries, int32_t TrackCount) {
  if (Entries.empty()) return 1;
  const auto [Lowest, Highest] = std::minmax_element(
      Entries.begin(), Entries.end(), [](const TTrackEntry& A, const TTrackEntry& B) { return A.Number < B.Number; });
  if (TrackCount == 0 || Highest->Number <= TrackCount) return 1;
  if (Highest->Number - Lowest->Number + 1 == TrackCount) return Lowest->Number;
  return Lowest->Number == 1 ? 1 : 0;
}

TTagListModel TagListModelOf(const char* Data, int32_t TrackCount) {
  TTagListModel Model;
  const std::vector<TTrackEntry> Entries = TrackEntriesOf(Data);
  const int32_t First = FirstNumberOf(Entries, TrackCount);
  if (First == 0) return Model;
  for (const TTrackEntry& Track : Entries) {
    const bool Title = IsTag(Track.Tag, u"TITLE");
    if (!Title && !IsTag(Track.Tag, u"PERFORMER")) continue;
    const size_t Index = static_cast<size_t>(Track.Number - First);
    if (TrackCount > 0 && Index >= static_cast<size_t>(TrackCount)) continue;  // past the last track
    if (Model.Titles.size() <= Index) {
      Model.Titles.resize(Index + 1);
      Model.Artists.resize(Index + 1);
    }
    if (Title)
      Model.Titles[Index] = AnsiToText(Track.Value);
    else
      Model.Artists[Index] = AnsiToText(Track.Value);
  }
  return Model;
}

void CheckTagListForm(const TTagListModel& Model, const TKELOCompactDisk& Disc) {
  FuzzCheck(static_cast<size_t>(Disc.Tracks.Count()) == Model.Titles.size(),
            "the tag list makes exactly the tracks up to the highest number a title or performer names");
  for (int32_t Index = 0; Index < Disc.Tracks.Count(); ++Index) {
    FuzzCheck(Disc.Tracks.Items(Index).Title == Model.Titles[static_cast<size_t>(Index)],
              "a track's title is the last one the tag list gives it");
    FuzzCheck(Disc.Tracks.Items(Index).Artist == Model.Artists[static_cast<size_t>(Index)],
              "a track's artist is the last one the tag list gives it");
  }
}

// The CUE form: what the reader makes of the text up to the first NUL must be what the disc got.
void CheckCueSheetForm(const char* Data, const TKELOCompactDisk& Disc) {
  TKELOCueSheet Sheet;
  Sheet.LoadFromText(UTF8ToText(std::string_view(Data)));
  const int32_t Count = Disc.Tracks.Count();
  FuzzCheck(Count == Sheet.TrackCount(), "the CUE form gives the sheet's tracks");
  for (int32_t Index = 0; Index < Count; ++Index) {
    FuzzCheck(Disc.Tracks.Items(Index).Title == Sheet.Track(Index).Title, "a track's title comes from the sheet");
    FuzzCheck(Disc.Tracks.Items(Index).Artist == Sheet.Track(Index).Performer, "a track's artist comes from the sheet");
  }
  if (Count > 0) FuzzCheck(Disc.Year == Sheet.Date(), "the disc's date comes from the sheet");
}

}  // namespace

void FuzzCDText(const uint8_t* Data, size_t Size) {
  const std::string_view Input = FuzzBytes(Data, Size);
  const int32_t TrackCount = Input.empty() ? 0 : static_cast<unsigned char>(Input[0]) % 100;
  std::string Raw(Input.empty() ? Input : Input.substr(1));
  Raw.append(2, '\0');

  TKELOCompactDisk Disc;
  const bool Loaded = TKELOCDTextProvider::Load(Disc, Raw.c_str(), TrackCount);
  const int32_t Count = Disc.Tracks.Count();
  FuzzCheck(Loaded == (Count > 0), "Load answers whether the disc got a track");
  FuzzCheck(Count <= TKELOCDTextProvider::MaxTrackNumber, "no more than 99 tracks");

  // The CUE form is read only when the tag list names no track.
  if (const TTagListModel Model = TagListModelOf(Raw.c_str(), TrackCount); !Model.Titles.empty()) {
    CheckTagListForm(Model, Disc);
    FuzzCheck(TrackCount == 0 || Count <= TrackCount, "the tag list names no track past the disc's last");
  } else {
    CheckCueSheetForm(Raw.c_str(), Disc);
  }

  if (Count > 0 && Disc.Artist.empty())
    FuzzCheck(Disc.Tracks.First().Artist.empty(), "an empty disc artist is taken from the first track");
}

#include "cdda/KELO.CDDA.DiskInfo.CDText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "bass/KELO.CDDA.BassCD.h"
#include "runtime/KELO.Runtime.CueSheet.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

bool IsDigit(char Character) { return Character >= '0' && Character <= '9'; }

bool SameTag(std::string_view Name, std::string_view Tag) {
  if (Name.size() != Tag.size()) return false;
  for (size_t Index = 0; Index < Name.size(); ++Index) {
    char Character = Name[Index];
    if (Character >= 'a' && Character <= 'z') Character = static_cast<char>(Character - 'a' + 'A');
    if (Character != Tag[Index]) return false;
  }
  return true;
}

// The digits before an entry's "=". Text that is not all digits counts as 0 (the disc); a run of
// digits too long for the integer counts as the largest number, which no track can have.
int64_t EntryNumber(std::string_view Text) {
  if (Text.empty()) return 0;
  for (const char Character : Text)
    if (!IsDigit(Character)) return 0;
  return StrToInt64Def(Text, std::numeric_limits<int64_t>::max());
}

// Where a tag list's track entries put their texts, from the lowest and highest of their numbers
// and the disc's track count (0 or less: not known).
struct TNumbering {
  int64_t First = 1;  // the number of the disc's first track
  // Entries past First + Count - 1 name none; with a Count of 0 no entry names a track.
  int64_t Count = TKELOCDTextProvider::MaxTrackNumber;
  // The position (0-based) of the track an entry numbered ANumber names; -1 for none.
  int32_t PositionOf(int64_t ANumber) const {
    if (ANumber < First || ANumber - First >= Count) return -1;
    return static_cast<int32_t>(ANumber - First);
  }
};

TNumbering NumberingOf(int64_t ALowest, int64_t AHighest, int32_t ATrackCount) {
  if (ATrackCount <= 0 || AHighest <= ATrackCount) return {};
  // Numbers past the last track: the disc's own numbers, which name its tracks only when they
  // run from the first track to the last.
  if (AHighest - ALowest == ATrackCount - 1) return {ALowest, ATrackCount};
  // An entry 1 shows that the disc is numbered from 1: those past its last track name none.
  if (ALowest == 1) return {1, ATrackCount};
  // Otherwise the first track's number is not known, and any entry might land on another track.
  return {1, 0};
}

// A disc-level entry: TITLE names the album, PERFORMER the disc's artist, GENRE its genre.
void SetDiscText(TKELOCompactDisk& ADisk, std::string_view AName, std::string_view AValue) {
  if (SameTag(AName, "TITLE"))
    ADisk.Album = AnsiToText(AValue);
  else if (SameTag(AName, "GENRE"))
    ADisk.Genre = AnsiToText(AValue);
  else if (SameTag(AName, "PERFORMER"))
    ADisk.Artist = AnsiToText(AValue);
}

// A track entry: TITLE and PERFORMER make the track at APosition (and empty ones before it).
void SetTrackText(TKELOCompactDiskTracks& ATracks, int32_t APosition, std::string_view AName, std::string_view AValue) {
  const bool Title = SameTag(AName, "TITLE");
  if (!Title && !SameTag(AName, "PERFORMER")) return;
  while (ATracks.Count() <= APosition) ATracks.Add(std::u16string(), std::u16string());
  if (Title)
    ATracks.Items(APosition).Title = AnsiToText(AValue);
  else
    ATracks.Items(APosition).Artist = AnsiToText(AValue);
}

}  // namespace

TKELOCDTextProvider::TEntry TKELOCDTextProvider::ParseEntry(std::string_view AEntry) {
  TEntry Result;
  size_t SegmentStart = 0;
  bool NameMarked = false;
  for (size_t Index = 0; Index < AEntry.size(); ++Index) {
    const char Character = AEntry[Index];
    if (IsDigit(Character) && !NameMarked) {
      Result.Name = AEntry.substr(0, Index);
      NameMarked = true;
      SegmentStart = Index;
    } else if (Character == '=') {
      // The first "=" ends the number; everything after it is the value, further "=" included,
      // so such an entry stays with its track.
      Result.Number = EntryNumber(AEntry.substr(SegmentStart, Index - SegmentStart));
      Result.Value = AEntry.substr(Index + 1);
      return Result;
    }
  }
  Result.Value = AEntry.substr(SegmentStart);
  return Result;
}

bool TKELOCDTextProvider::LoadTagList(const char* AData, TKELOCompactDisk& ADiskInfo, int32_t ATrackCount) {
  std::vector<TEntry> Entries;
  int64_t Lowest = MaxTrackNumber + 1;
  int64_t Highest = 0;
  for (const char* Cursor = AData; *Cursor != 0;) {
    const std::string_view Entry(Cursor);
    Cursor += Entry.size() + 1;
    const TEntry Parsed = ParseEntry(Entry);
    if (Parsed.Name.empty() || Parsed.Number > MaxTrackNumber) continue;
    if (Parsed.Number > 0) {
      Lowest = std::min(Lowest, Parsed.Number);
      Highest = std::max(Highest, Parsed.Number);
    }
    Entries.push_back(Parsed);
  }

  const TNumbering Numbering = NumberingOf(Lowest, Highest, ATrackCount);
  TKELOCompactDiskTracks& Tracks = ADiskInfo.Tracks;
  for (const TEntry& Parsed : Entries) {
    if (Parsed.Number <= 0) {
      SetDiscText(ADiskInfo, Parsed.Name, Parsed.Value);
    } else if (SameTag(Parsed.Name, "GENRE")) {
      ADiskInfo.Genre = AnsiToText(Parsed.Value);  // there is no per-track genre
    } else {
      // Only the texts a track shows make it: a disc whose CD-Text holds ISRCs, songwriters or
      // messages but no titles has no names here, so the other sources are asked for them.
      const int32_t Position = Numbering.PositionOf(Parsed.Number);
      if (Position >= 0) SetTrackText(Tracks, Position, Parsed.Name, Parsed.Value);
    }
  }
  return Tracks.Count() > 0;
}

bool TKELOCDTextProvider::LoadCueSheet(const char* AData, TKELOCompactDisk& ADiskInfo) {
  TKELOCueSheet Sheet;
  Sheet.LoadFromText(UTF8ToText(std::string_view(AData)));
  if (Sheet.TrackCount() == 0) return false;

  ADiskInfo.Album = Sheet.Title();
  ADiskInfo.Artist = Sheet.AlbumArtist().empty() ? Sheet.Performer() : Sheet.AlbumArtist();
  ADiskInfo.Genre = Sheet.Genre();
  ADiskInfo.Year = Sheet.Date();
  for (int32_t Index = 0; Index < Sheet.TrackCount(); ++Index)
    ADiskInfo.Tracks.Add(Sheet.Track(Index).Performer, Sheet.Track(Index).Title);
  return true;
}

bool TKELOCDTextProvider::Load(TKELOCompactDisk& ADiskInfo, const char* ACDText, int32_t ATrackCount) {
  if (!ACDText) return false;
  const bool Result = LoadTagList(ACDText, ADiskInfo, ATrackCount) || LoadCueSheet(ACDText, ADiskInfo);
  if (Result && ADiskInfo.Tracks.Count() > 0 && ADiskInfo.Artist.empty())
    ADiskInfo.Artist = ADiskInfo.Tracks.First().Artist;
  return Result;
}

const char* TKELOCDTextProvider::ReadDriveCDText(int32_t ADiskNumber) {
  return BASS_CD_GetID(static_cast<uint32_t>(ADiskNumber), BASS_CDID_TEXT);
}

int32_t TKELOCDTextProvider::ReadDriveTrackCount(int32_t ADiskNumber) {
  return static_cast<int32_t>(BASS_CD_GetTracks(static_cast<uint32_t>(ADiskNumber)));
}

bool TKELOCDTextProvider::Load(TKELOCompactDisk& ADiskInfo, int32_t ADiskNumber) {
  return Load(ADiskInfo, ReadDriveCDText(ADiskNumber), ReadDriveTrackCount(ADiskNumber));
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDTextProvider::GetTrackInfo(const std::u16string& ACDDB,
                                                                              int32_t ADiskNumber, int32_t ATrackNumber) {
  return Answer(ACDDB, ADiskNumber,
                [ATrackNumber](const TKELOCompactDisk& Disc) { return TrackSummaryOf(Disc, ATrackNumber); });
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDTextProvider::GetDiscInfo(const std::u16string& ACDDB,
                                                                             int32_t ADiskNumber) {
  return Answer(ACDDB, ADiskNumber, DiscSummaryOf);
}

std::unique_ptr<TKELOCompactDisk> TKELOCDTextProvider::ReadDisc(int32_t ADiskNumber) const {
  const char* CDText = FSource(ADiskNumber);
  if (!CDText) return nullptr;
  auto Disc = std::make_unique<TKELOCompactDisk>();
  Load(*Disc, CDText, FTrackCount(ADiskNumber));
  return Disc;
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDTextProvider::Answer(
    const std::u16string& ACDDB, int32_t ADiskNumber,
    const std::function<std::optional<TKELOCompactDiskTrackSummary>(const TKELOCompactDisk&)>& AAnswer) {
  // Without an identifier there is no key that tells one disc from another: such a disc is read
  // for each request and never cached, so it cannot answer for another disc.
  if (ACDDB.empty()) {
    const std::unique_ptr<TKELOCompactDisk> Uncached = ReadDisc(ADiskNumber);
    return Uncached ? AAnswer(*Uncached) : std::nullopt;
  }
  TDiscCell& Cell = CellOf(ACDDB);
  const std::lock_guard<std::mutex> Lock(Cell.Lock);
  if (!Cell.Read) {
    Cell.Disc = ReadDisc(ADiskNumber);
    Cell.Read = true;
  }
  if (!Cell.Disc) return std::nullopt;
  return AAnswer(*Cell.Disc);
}

TKELOCDTextProvider::TDiscCell& TKELOCDTextProvider::CellOf(const std::u16string& ACDDB) {
  const std::lock_guard<std::mutex> Lock(FCacheLock);
  auto& Cell = FCache[ACDDB];
  if (!Cell) Cell = std::make_unique<TDiscCell>();
  return *Cell;
}

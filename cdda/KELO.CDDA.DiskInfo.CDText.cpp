#include "cdda/KELO.CDDA.DiskInfo.CDText.h"

#include <cstring>
#include <limits>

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

}  // namespace

TKELOCDTextProvider::TEntry TKELOCDTextProvider::ParseEntry(std::string_view Entry) {
  TEntry Result;
  size_t SegmentStart = 0;
  bool NameMarked = false;
  for (size_t Index = 0; Index < Entry.size(); ++Index) {
    const char Character = Entry[Index];
    if (IsDigit(Character) && !NameMarked) {
      Result.Name = Entry.substr(0, Index);
      NameMarked = true;
      SegmentStart = Index;
    } else if (Character == '=') {
      // The first "=" ends the number; everything after it is the value, further "=" included,
      // so such an entry stays with its track.
      Result.Number = EntryNumber(Entry.substr(SegmentStart, Index - SegmentStart));
      Result.Value = Entry.substr(Index + 1);
      return Result;
    }
  }
  Result.Value = Entry.substr(SegmentStart);
  return Result;
}

bool TKELOCDTextProvider::LoadTagList(const char* Data, TKELOCompactDisk& DiskInfo) {
  TKELOCompactDiskTracks& Tracks = DiskInfo.Tracks;
  for (const char* Cursor = Data; *Cursor != 0;) {
    const std::string_view Entry(Cursor);
    Cursor += Entry.size() + 1;
    const TEntry Parsed = ParseEntry(Entry);
    if (Parsed.Name.empty() || Parsed.Number > MaxTrackNumber) continue;

    if (Parsed.Number <= 0) {
      if (SameTag(Parsed.Name, "TITLE"))
        DiskInfo.Album = AnsiToText(Parsed.Value);
      else if (SameTag(Parsed.Name, "GENRE"))
        DiskInfo.Genre = AnsiToText(Parsed.Value);
      else if (SameTag(Parsed.Name, "PERFORMER"))
        DiskInfo.Artist = AnsiToText(Parsed.Value);
      continue;
    }

    if (SameTag(Parsed.Name, "GENRE")) {
      DiskInfo.Genre = AnsiToText(Parsed.Value);  // there is no per-track genre
      continue;
    }
    // Only the texts a track shows make it: a disc whose CD-Text holds ISRCs, songwriters or
    // messages but no titles has no names here, so the other sources are asked for them.
    const bool Title = SameTag(Parsed.Name, "TITLE");
    if (!Title && !SameTag(Parsed.Name, "PERFORMER")) continue;
    const int32_t Number = static_cast<int32_t>(Parsed.Number);
    while (Tracks.Count() < Number) Tracks.Add(std::u16string(), std::u16string());
    if (Title)
      Tracks.Items(Number - 1).Title = AnsiToText(Parsed.Value);
    else
      Tracks.Items(Number - 1).Artist = AnsiToText(Parsed.Value);
  }
  return Tracks.Count() > 0;
}

bool TKELOCDTextProvider::LoadCueSheet(const char* Data, TKELOCompactDisk& DiskInfo) {
  TKELOCueSheet Sheet;
  Sheet.LoadFromText(UTF8ToText(std::string_view(Data)));
  if (Sheet.TrackCount() == 0) return false;

  DiskInfo.Album = Sheet.Title();
  DiskInfo.Artist = Sheet.AlbumArtist().empty() ? Sheet.Performer() : Sheet.AlbumArtist();
  DiskInfo.Genre = Sheet.Genre();
  DiskInfo.Year = Sheet.Date();
  for (int32_t Index = 0; Index < Sheet.TrackCount(); ++Index)
    DiskInfo.Tracks.Add(Sheet.Track(Index).Performer, Sheet.Track(Index).Title);
  return true;
}

bool TKELOCDTextProvider::Load(TKELOCompactDisk& DiskInfo, const char* CDText) {
  if (!CDText) return false;
  const bool Result = LoadTagList(CDText, DiskInfo) || LoadCueSheet(CDText, DiskInfo);
  if (Result && DiskInfo.Tracks.Count() > 0 && DiskInfo.Artist.empty())
    DiskInfo.Artist = DiskInfo.Tracks.First().Artist;
  return Result;
}

const char* TKELOCDTextProvider::ReadDriveCDText(int32_t ADiskNumber) {
  return BASS_CD_GetID(static_cast<uint32_t>(ADiskNumber), BASS_CDID_TEXT);
}

bool TKELOCDTextProvider::Load(TKELOCompactDisk& DiskInfo, int32_t DiskNumber) {
  return Load(DiskInfo, ReadDriveCDText(DiskNumber));
}

std::optional<TKELOCompactDiskTrackSummary> TKELOCDTextProvider::GetTrackInfo(const std::u16string& CDDB,
                                                                              int32_t DiskNumber, int32_t TrackNumber) {
  // Without an identifier there is no key that tells one disc from another: such a disc is read
  // for each request and never cached, so it cannot answer for another disc.
  if (CDDB.empty()) {
    TKELOCompactDisk Uncached;
    Load(Uncached, FSource(DiskNumber));
    return TrackSummaryOf(Uncached, TrackNumber);
  }
  TDiscCell& Cell = CellOf(CDDB);
  const std::lock_guard<std::mutex> Lock(Cell.Lock);
  if (!Cell.Read) {
    std::unique_ptr<TKELOCompactDisk> Loaded;
    if (const char* CDText = FSource(DiskNumber)) {
      Loaded = std::make_unique<TKELOCompactDisk>();
      Load(*Loaded, CDText);
    }
    Cell.Disc = std::move(Loaded);
    Cell.Read = true;
  }
  if (!Cell.Disc) return std::nullopt;
  return TrackSummaryOf(*Cell.Disc, TrackNumber);
}

TKELOCDTextProvider::TDiscCell& TKELOCDTextProvider::CellOf(const std::u16string& CDDB) {
  const std::lock_guard<std::mutex> Lock(FCacheLock);
  auto& Cell = FCache[CDDB];
  if (!Cell) Cell = std::make_unique<TDiscCell>();
  return *Cell;
}


// The local disc cache: whatever texts a disc carries are stored by Add and must come back
// equal through GetTrackInfo.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"
#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

// Not a byte of any UTF-8 text, so every text the input spells survives the split.
constexpr char Separator = '\xFF';
// The cache treats every track alike, so more tracks would only slow the run: each costs an
// insert and a lookup.
constexpr int32_t MaxTracks = 16;

// One database for the process, emptied after every input, so each input sees a fresh cache
// without paying for a new connection.
TKELOLocalCDDB& Cache() {
  static const std::unique_ptr<TKELOLocalCDDB> Database = std::make_unique<TKELOLocalCDDB>(u":memory:");
  return *Database;
}

void Empty(TKELOLocalCDDB& Database) {
  Database.Connection().Execute(TKELOLocalCDDBQueryBuilder::DeleteTracks);
  Database.Connection().Execute(TKELOLocalCDDBQueryBuilder::DeleteDisks);
  Database.Connection().Execute(TKELOLocalCDDBQueryBuilder::DeleteUnknowns);
}

std::unique_ptr<TKELOCompactDisk> DiscOf(std::string_view Bytes) {
  std::vector<std::u16string> Texts;
  for (const std::string_view Part : FuzzSplit(Bytes, Separator)) Texts.push_back(UTF8ToText(Part));
  const auto Text = [&](size_t Index) { return Index < Texts.size() ? Texts[Index] : std::u16string(); };

  auto Disc = std::make_unique<TKELOCompactDisk>();
  Disc->ID = {Text(0), u"mb"};
  Disc->Artist = Text(1);
  Disc->Album = Text(2);
  Disc->Year = Text(3);
  Disc->Genre = Text(4);
  for (size_t Index = 5; Index < Texts.size() && Disc->Tracks.Count() < MaxTracks; Index += 2)
    Disc->Tracks.Add(Text(Index), Text(Index + 1));
  return Disc;
}

void CheckReadBack(TKELOLocalCDDB& Database, const TKELOCompactDisk& Disc) {
  const int32_t Count = Disc.Tracks.Count();
  FuzzCheck(Database.IsUnknownDisk(Disc.ID) == (Count == 0), "a disc without tracks, and only such, is unknown");
  for (int32_t Index = 0; Index < Count; ++Index) {
    const std::optional<TKELOCompactDiskTrackSummary> Found = Database.GetTrackInfo(Disc.ID, Index);
    FuzzCheck(Found.has_value(), "every stored track is found");
    const TKELOCompactDiskTrackSummary& Info = *Found;
    const TKELOCompactDiskTrack& Track = Disc.Tracks.Items(Index);
    FuzzCheck(Info.Album == Disc.Album, "the album reads back equal");
    FuzzCheck(Info.AlbumArtist == Disc.Artist, "the disc artist reads back equal");
    FuzzCheck(Info.Date == Disc.Year, "the date reads back equal");
    FuzzCheck(Info.Genre == Disc.Genre, "the genre reads back equal");
    FuzzCheck(Info.Title == Track.Title, "the title reads back equal");
    FuzzCheck(Info.Artist == (Track.Artist.empty() ? Disc.Artist : Track.Artist),
              "the track artist reads back equal, an empty one as the disc's");
  }
  FuzzCheck(!Database.GetTrackInfo(Disc.ID, Count), "no track past the stored ones");
}

}  // namespace

void FuzzLocalDB(const uint8_t* Data, size_t Size) {
  TKELOLocalCDDB& Database = Cache();
  const std::unique_ptr<TKELOCompactDisk> Disc = DiscOf(FuzzBytes(Data, Size));
  try {
    Database.Add(*Disc);
    CheckReadBack(Database, *Disc);
  } catch (...) {
    Empty(Database);
    throw;
  }
  Empty(Database);
}

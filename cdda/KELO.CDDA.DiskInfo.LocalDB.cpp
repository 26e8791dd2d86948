#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"

#include <limits>
#include <memory>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

std::u16string Quoted(const std::u16string& Text) { return TKELOSQLiteDatabase::QuotedStr(Text); }

}  // namespace

// ---- TKELOLocalCDDBQueryBuilder ---------------------------------------------------------------

std::u16string TKELOLocalCDDBQueryBuilder::GetDiskIDByCDDB(const TKELOCompactDiskID& AID) {
  return u"SELECT ID FROM DISCS WHERE (sCDDB = " + Quoted(AID.CDDB) + u") LIMIT 1;";
}

std::u16string TKELOLocalCDDBQueryBuilder::GetTrackInfo(const TKELOCompactDiskID& AID, int32_t ATrackNumber) {
  return u"SELECT * FROM DISCS d, TRACKS t WHERE (d.sCDDB = " + Quoted(AID.CDDB) +
         u") AND (t.DISKID = d.ID) AND (t.sTRACK = " + IntToText(ATrackNumber) + u") LIMIT 1;";
}

std::u16string TKELOLocalCDDBQueryBuilder::GetUnknownCount(const TKELOCompactDiskID& AID) {
  return u"SELECT COUNT(*) FROM UNKNOWNS WHERE (sCDDB = " + Quoted(AID.CDDB) + u");";
}

std::u16string TKELOLocalCDDBQueryBuilder::GetDiskTrackCount(const TKELOCompactDiskID& AID) {
  return u"SELECT COUNT(*) FROM DISCS d, TRACKS t WHERE (d.sCDDB = " + Quoted(AID.CDDB) + u") AND (t.DISKID = d.ID);";
}

// The inserts name their columns, so a cache whose tables carry more columns (a later schema)
// can still be added to.
std::u16string TKELOLocalCDDBQueryBuilder::InsertDisk(const TKELOCompactDiskID& AID, const std::u16string& AArtist,
                                                      const std::u16string& AAlbum, const std::u16string& AYear,
                                                      const std::u16string& AGenre) {
  return u"INSERT INTO DISCS (ID, sCDDB, sALBUMARTIST, sALBUM, sYEAR, sGenre) VALUES(NULL, " + Quoted(AID.CDDB) + u", " +
         Quoted(AArtist) + u", " + Quoted(AAlbum) + u", " + Quoted(AYear) + u", " + Quoted(AGenre) + u");";
}

std::u16string TKELOLocalCDDBQueryBuilder::InsertTrack(int32_t ADiskID, int32_t ATrackNumber,
                                                       const std::u16string& AArtist, const std::u16string& ATitle) {
  return u"INSERT INTO TRACKS (DISKID, sTRACK, sARTIST, sTITLE) VALUES(" + IntToText(ADiskID) + u", " +
         IntToText(ATrackNumber) + u", " + Quoted(AArtist) + u", " + Quoted(ATitle) + u");";
}

std::u16string TKELOLocalCDDBQueryBuilder::InsertUnknownDisk(const TKELOCompactDiskID& AID) {
  return u"INSERT INTO UNKNOWNS (ID, sCDDB) VALUES (NULL, " + Quoted(AID.CDDB) + u");";
}

// ---- TKELOLocalCDDB ---------------------------------------------------------------------------

TKELOLocalCDDB::TKELOLocalCDDB(std::u16string_view AFileName) : FDatabase(AFileName) { CreateTables(); }

void TKELOLocalCDDB::CreateTables() {
  // All or nothing: a damaged file, or tables of another shape, raise here and the file stays
  // exactly as it was.
  FDatabase.Transaction([this] {
    FDatabase.Execute(TKELOLocalCDDBQueryBuilder::CreateDisksTable);
    FDatabase.Execute(TKELOLocalCDDBQueryBuilder::CreateTracksTable);
    FDatabase.Execute(TKELOLocalCDDBQueryBuilder::CreateUnknownsTable);
    FDatabase.Execute(TKELOLocalCDDBQueryBuilder::ProbeSchema);
  });
  // The indexes only speed lookups up: a cache that cannot take them (a read-only file of an
  // earlier version) still serves.
  try {
    FDatabase.Transaction([this] {
      FDatabase.Execute(TKELOLocalCDDBQueryBuilder::CreateDisksIndex);
      FDatabase.Execute(TKELOLocalCDDBQueryBuilder::CreateTracksIndex);
      FDatabase.Execute(TKELOLocalCDDBQueryBuilder::CreateUnknownsIndex);
    });
  } catch (const EKELOError&) {
  }
}

std::optional<TKELOCompactDiskTrackSummary> TKELOLocalCDDB::GetTrackInfo(const TKELOCompactDiskID& AID,
                                                                         int32_t ATrackNumber) {
  const std::lock_guard<std::mutex> Lock(FLock);
  const std::unique_ptr<TKELOSQLiteTable> Table =
      FDatabase.Query(TKELOLocalCDDBQueryBuilder::GetTrackInfo(AID, ATrackNumber));
  if (!Table) return std::nullopt;
  TKELOCompactDiskTrackSummary Found;
  Found.Date = Table->FieldAsText("sYEAR");
  Found.Album = Table->FieldAsText("sALBUM");
  Found.Genre = Table->FieldAsText("sGenre");
  Found.Title = Table->FieldAsText("sTITLE");
  Found.Artist = Table->FieldAsText("sARTIST");
  Found.AlbumArtist = Table->FieldAsText("sALBUMARTIST");
  if (Found.Artist.empty()) Found.Artist = Found.AlbumArtist;
  return Found;
}

bool TKELOLocalCDDB::HoldsDisk(const TKELOCompactDiskID& AID) {
  const std::lock_guard<std::mutex> Lock(FLock);
  return FDatabase.ExecuteInt64(TKELOLocalCDDBQueryBuilder::GetDiskTrackCount(AID)) > 0;
}

bool TKELOLocalCDDB::IsUnknownDisk(const TKELOCompactDiskID& AID) {
  const std::lock_guard<std::mutex> Lock(FLock);
  return FDatabase.ExecuteInt64(TKELOLocalCDDBQueryBuilder::GetUnknownCount(AID)) > 0;
}

void TKELOLocalCDDB::Add(const TKELOCompactDisk& ADisk) {
  const std::lock_guard<std::mutex> Lock(FLock);
  if (ADisk.Tracks.Count() == 0) {
    FDatabase.Execute(TKELOLocalCDDBQueryBuilder::InsertUnknownDisk(ADisk.ID));
    return;
  }
  // The disc row and its tracks in one transaction, so a store that fails leaves no disc row
  // without tracks. The tracks go to the first row stored under this identifier (the lowest ID),
  // which is the new one unless the disc was stored before.
  FDatabase.Transaction([this, &ADisk] {
    FDatabase.Execute(TKELOLocalCDDBQueryBuilder::InsertDisk(ADisk.ID, ADisk.Artist, ADisk.Album, ADisk.Year, ADisk.Genre));
    const int32_t DiskID = RowIDOf(FDatabase.ExecuteInt64(TKELOLocalCDDBQueryBuilder::GetDiskIDByCDDB(ADisk.ID)));
    const TKELOCompactDiskTracks& Tracks = ADisk.Tracks;
    for (int32_t Index = 0; Index < Tracks.Count(); ++Index)
      FDatabase.Execute(TKELOLocalCDDBQueryBuilder::InsertTrack(DiskID, Index, Tracks.Items(Index).Artist,
                                                                Tracks.Items(Index).Title));
  });
}

int32_t TKELOLocalCDDB::RowIDOf(int64_t ARowID) {
  // A row id past 32 bits would attach the tracks to another disc's row.
  if (ARowID <= 0 || ARowID > std::numeric_limits<int32_t>::max()) throw EKELOError("Disc row id out of range");
  return static_cast<int32_t>(ARowID);
}

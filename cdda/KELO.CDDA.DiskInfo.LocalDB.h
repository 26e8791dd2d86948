// The local disc cache "CDDB.db": what the online lookup once answered for a disc, and the
// discs it answered without tracks. Rows are only ever added.
//
// One connection serves every caller; a lock is held across each whole operation (Add with its
// transaction included), since SQLite's own serialisation does not keep one thread's rollback
// from discarding another's insert.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "cdda/KELO.CDDA.Classes.h"
#include "runtime/KELO.Runtime.SQLite.h"

// Statement texts, one class method per statement. Every text goes in through the quoting
// operation, the CDDB identifier included; integers are written as integers.
class TKELOLocalCDDBQueryBuilder {
 public:
  TKELOLocalCDDBQueryBuilder() = delete;

  static std::u16string CreateDisksTable();
  static std::u16string CreateTracksTable();
  static std::u16string CreateUnknownsTable();
  // Lookups otherwise scan whole tables, and the cache only grows.
  static std::u16string CreateDisksIndex();
  static std::u16string CreateTracksIndex();
  static std::u16string CreateUnknownsIndex();
  static std::u16string DeleteDisks();
  static std::u16string DeleteTracks();
  static std::u16string DeleteUnknowns();
  static std::u16string GetDiskIDByCDDB(const TKELOCompactDiskID& ID);
  static std::u16string GetTrackInfo(const TKELOCompactDiskID& ID, int32_t ATrackNumber);
  static std::u16string GetUnknownCount(const TKELOCompactDiskID& ID);
  // The number of track rows stored for the disc.
  static std::u16string GetDiskTrackCount(const TKELOCompactDiskID& ID);
  // Reads no row, but fails unless every column the cache uses is there.
  static std::u16string ProbeSchema();
  static std::u16string InsertDisk(const TKELOCompactDiskID& ID, const std::u16string& AArtist,
                                   const std::u16string& AAlbum, const std::u16string& AYear,
                                   const std::u16string& AGenre);
  static std::u16string InsertTrack(int32_t DiskID, int32_t TrackNumber, const std::u16string& AArtist,
                                    const std::u16string& ATitle);
  static std::u16string InsertUnknownDisk(const TKELOCompactDiskID& ID);
};

// Made with TKELOSQLiteDatabase::Open<TKELOLocalCDDB>(FileName), which creates the schema and
// raises, leaving the file as it was, when the file is no database or its tables lack a column.
class TKELOLocalCDDB : public TKELOSQLiteDatabase {
 public:
  using TKELOSQLiteDatabase::TKELOSQLiteDatabase;

  // The stored tags of track ATrackNumber (0-based) of the disc; none when no stored track
  // matches. An empty track artist is reported as the disc's artist.
  std::optional<TKELOCompactDiskTrackSummary> GetTrackInfo(const TKELOCompactDiskID& ID, int32_t ATrackNumber);
  // Whether the disc is stored with at least one track: a track it lacks is not known anywhere.
  bool HoldsDisk(const TKELOCompactDiskID& ID);
  // Whether the disc is marked as answered without tracks.
  bool IsUnknownDisk(const TKELOCompactDiskID& ID);
  // Stores the disc with its tracks, or marks it as unknown when it has none. When it raises,
  // nothing of the disc is stored.
  void Add(const TKELOCompactDisk& Disk);
  void AddUnknownDisk(const TKELOCompactDiskID& ID);

 protected:
  void CreateTables() override;

 private:
  void InsertUnknownDisk(const TKELOCompactDiskID& ID);
  // The row id as the 32-bit number the track rows store; raises when it does not fit.
  static int32_t RowIDOf(int64_t ARowID);

  std::mutex FLock;
};

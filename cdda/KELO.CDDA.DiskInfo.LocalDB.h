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
#include <string_view>

#include "cdda/KELO.CDDA.Classes.h"
#include "runtime/KELO.Runtime.SQLite.h"

// Statement texts. Every text goes in through the quoting operation, the CDDB identifier
// included; integers are written as integers. The texts that take nothing are constants.
class TKELOLocalCDDBQueryBuilder {
 public:
  TKELOLocalCDDBQueryBuilder() = delete;

  static constexpr std::u16string_view CreateDisksTable =
      u"CREATE TABLE IF NOT EXISTS DISCS (ID INTEGER PRIMARY KEY, sCDDB TEXT, sALBUMARTIST TEXT, sALBUM TEXT, "
      u"sYEAR TEXT, sGenre TEXT);";
  static constexpr std::u16string_view CreateTracksTable =
      u"CREATE TABLE IF NOT EXISTS TRACKS (DISKID INTEGER, sTRACK INTEGER, sARTIST TEXT, sTITLE TEXT);";
  static constexpr std::u16string_view CreateUnknownsTable =
      u"CREATE TABLE IF NOT EXISTS UNKNOWNS (ID INTEGER PRIMARY KEY, sCDDB TEXT);";
  // Lookups otherwise scan whole tables, and the cache only grows.
  static constexpr std::u16string_view CreateDisksIndex =
      u"CREATE INDEX IF NOT EXISTS IDX_DISCS_CDDB ON DISCS (sCDDB);";
  static constexpr std::u16string_view CreateTracksIndex =
      u"CREATE INDEX IF NOT EXISTS IDX_TRACKS_DISKID_TRACK ON TRACKS (DISKID, sTRACK);";
  static constexpr std::u16string_view CreateUnknownsIndex =
      u"CREATE INDEX IF NOT EXISTS IDX_UNKNOWNS_CDDB ON UNKNOWNS (sCDDB);";
  static constexpr std::u16string_view DeleteDisks = u"DELETE FROM DISCS WHERE 1;";
  static constexpr std::u16string_view DeleteTracks = u"DELETE FROM TRACKS WHERE 1;";
  static constexpr std::u16string_view DeleteUnknowns = u"DELETE FROM UNKNOWNS WHERE 1;";
  // Reads no row, but fails unless every column the cache uses is there.
  static constexpr std::u16string_view ProbeSchema =
      u"SELECT d.ID, d.sCDDB, d.sALBUMARTIST, d.sALBUM, d.sYEAR, d.sGenre, t.DISKID, t.sTRACK, t.sARTIST, "
      u"t.sTITLE, u.ID, u.sCDDB FROM DISCS d, TRACKS t, UNKNOWNS u LIMIT 0;";

  static std::u16string GetDiskIDByCDDB(const TKELOCompactDiskID& AID);
  static std::u16string GetTrackInfo(const TKELOCompactDiskID& AID, int32_t ATrackNumber);
  static std::u16string GetUnknownCount(const TKELOCompactDiskID& AID);
  // The number of track rows stored for the disc.
  static std::u16string GetDiskTrackCount(const TKELOCompactDiskID& AID);
  static std::u16string InsertDisk(const TKELOCompactDiskID& AID, const std::u16string& AArtist,
                                   const std::u16string& AAlbum, const std::u16string& AYear,
                                   const std::u16string& AGenre);
  static std::u16string InsertTrack(int32_t ADiskID, int32_t ATrackNumber, const std::u16string& AArtist,
                                    const std::u16string& ATitle);
  static std::u16string InsertUnknownDisk(const TKELOCompactDiskID& AID);
};

class TKELOLocalCDDB {
 public:
  // Opens the cache file (creating it when absent) and its schema; raises, leaving the file as it
  // was, when the file is no database or its tables lack a column.
  explicit TKELOLocalCDDB(std::u16string_view AFileName);
  TKELOLocalCDDB(const TKELOLocalCDDB&) = delete;
  TKELOLocalCDDB& operator=(const TKELOLocalCDDB&) = delete;

  // The stored tags of track ATrackNumber (0-based) of the disc; none when no stored track
  // matches. An empty track artist is reported as the disc's artist.
  std::optional<TKELOCompactDiskTrackSummary> GetTrackInfo(const TKELOCompactDiskID& AID, int32_t ATrackNumber);
  // Whether the disc is stored with at least one track: a track it lacks is not known anywhere.
  bool HoldsDisk(const TKELOCompactDiskID& AID);
  // Whether the disc is marked as answered without tracks.
  bool IsUnknownDisk(const TKELOCompactDiskID& AID);
  // Stores the disc with its tracks, or marks it as unknown when it has none. When it raises,
  // nothing of the disc is stored.
  void Add(const TKELOCompactDisk& ADisk);

  // The connection itself, for looking into the file; what runs on it takes no part in the
  // cache's lock.
  TKELOSQLiteDatabase& Connection() noexcept { return FDatabase; }

 private:
  void CreateTables();
  // The row id as the 32-bit number the track rows store; raises when it does not fit.
  static int32_t RowIDOf(int64_t ARowID);

  std::mutex FLock;
  TKELOSQLiteDatabase FDatabase;
};

/*
 * Turns a cache database into sets of row texts that can be compared. ReadCacheFile opens the file
 * read-only, and ReadContents then queries it in a fixed order: integrity, schema, discs, tracks,
 * unknowns. Each query goes through ForEachRow, and the first one to fail ends the reading with
 * its reason in Problem. The comparing methods all rest on AllDifferences and differ in which side
 * they take as the rows to look for.
 */
#include "tests/sweep/CacheFile.h"

#include <sqlite3.h>

#include <functional>
#include <map>

namespace {

// SQLite takes file names as UTF-8 in plain chars, while u8string may have its own character type,
// so the bytes are copied over.
std::string PathUTF8(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

// SQL NULL reads as an empty text, so NULL and '' compare equal. The byte count is asked after the
// text, when it is the length of the UTF-8 form.
std::string ColumnText(sqlite3_stmt* Statement, int Index) {
  const auto* Text = sqlite3_column_text(Statement, Index);
  return Text ? std::string(reinterpret_cast<const char*>(Text), static_cast<size_t>(sqlite3_column_bytes(Statement, Index)))
              : std::string();
}

// Runs a query and hands every row to Row; false with Problem set when SQLite fails.
bool ForEachRow(sqlite3* Database, const char* SQL, const std::function<void(sqlite3_stmt*)>& Row, std::string& Problem) {
  sqlite3_stmt* Statement = nullptr;
  if (sqlite3_prepare_v2(Database, SQL, -1, &Statement, nullptr) != SQLITE_OK) {
    Problem = std::string(SQL) + ": " + sqlite3_errmsg(Database);
    // The message is taken before this call, which may change it. After a failed prepare the
    // statement is null, and finalizing null does nothing.
    sqlite3_finalize(Statement);
    return false;
  }
  int Result = SQLITE_OK;
  while ((Result = sqlite3_step(Statement)) == SQLITE_ROW) Row(Statement);
  if (Result != SQLITE_DONE) Problem = std::string(SQL) + ": " + sqlite3_errmsg(Database);
  sqlite3_finalize(Statement);
  return Result == SQLITE_DONE;
}

bool ReadContents(sqlite3* Database, TCacheContents& Contents) {
  std::string& Problem = Contents.Problem;
  std::string Integrity;
  if (!ForEachRow(Database, "PRAGMA integrity_check;", [&](sqlite3_stmt* S) { Integrity += ColumnText(S, 0); }, Problem))
    return false;
  // A sound database answers with the single row "ok"; otherwise the rows describe the damage and
  // are joined into the message.
  if (Integrity != "ok") {
    Problem = "integrity check: " + Integrity;
    return false;
  }
  std::map<std::string, std::string> Tables;
  if (!ForEachRow(Database, "SELECT name, sql FROM sqlite_master WHERE type = 'table';",
                  [&](sqlite3_stmt* S) { Tables[ColumnText(S, 0)] = ColumnText(S, 1); }, Problem))
    return false;
  for (const char* Name : {"DISCS", "TRACKS", "UNKNOWNS"})
    if (Tables.count(Name)) Contents.Schema.push_back(std::string(Name) + ": " + Tables[Name]);
  if (Contents.Schema.size() != 3) {
    Problem = "a table is missing";
    return false;
  }

  // Maps a disc's row ID to its CDDB identifier. It must be filled before TRACKS is read, because
  // tracks refer to discs by that ID.
  std::map<std::string, std::string> CDDBOfDisc;
  if (!ForEachRow(Database, "SELECT ID, sCDDB, sALBUMARTIST, sALBUM, sYEAR, sGenre FROM DISCS;",
                  [&](sqlite3_stmt* S) {
                    CDDBOfDisc[ColumnText(S, 0)] = ColumnText(S, 1);
                    Contents.Discs.insert(ColumnText(S, 1) + "|" + ColumnText(S, 2) + "|" + ColumnText(S, 3) + "|" +
                                          ColumnText(S, 4) + "|" + ColumnText(S, 5));
                    ++Contents.DiscRows;
                  },
                  Problem))
    return false;
  if (!ForEachRow(Database, "SELECT DISKID, sTRACK, sARTIST, sTITLE FROM TRACKS;",
                  [&](sqlite3_stmt* S) {
                    const auto Disc = CDDBOfDisc.find(ColumnText(S, 0));
                    // A track whose disc row is absent still counts: with DISKID 7 its text starts
                    // "#7|", which shows up in comparisons.
                    const std::string DiscName = Disc == CDDBOfDisc.end() ? "#" + ColumnText(S, 0) : Disc->second;
                    Contents.Tracks.insert(DiscName + "|" + ColumnText(S, 1) + "|" + ColumnText(S, 2) + "|" +
                                           ColumnText(S, 3));
                    ++Contents.TrackRows;
                  },
                  Problem))
    return false;
  return ForEachRow(Database, "SELECT sCDDB FROM UNKNOWNS;",
                    [&](sqlite3_stmt* S) {
                      Contents.Unknowns.insert(ColumnText(S, 0));
                      ++Contents.UnknownRows;
                    },
                    Problem);
}

// Looks one way: rows found only in Others are not reported. The table name goes in front for
// messages.
std::vector<std::string> Difference(const std::set<std::string>& Rows, const std::set<std::string>& Others,
                                    const char* Table) {
  std::vector<std::string> Missing;
  for (const std::string& Row : Rows)
    if (!Others.count(Row)) Missing.push_back(std::string(Table) + " " + Row);
  return Missing;
}

std::vector<std::string> AllDifferences(const TCacheContents& Rows, const TCacheContents& Others) {
  std::vector<std::string> Missing = Difference(Rows.Discs, Others.Discs, "DISCS");
  for (auto& Row : Difference(Rows.Tracks, Others.Tracks, "TRACKS")) Missing.push_back(std::move(Row));
  for (auto& Row : Difference(Rows.Unknowns, Others.Unknowns, "UNKNOWNS")) Missing.push_back(std::move(Row));
  return Missing;
}

}  // namespace

bool TCacheContents::RowsWithin(const TCacheContents& Other) const { return AllDifferences(*this, Other).empty(); }

std::vector<std::string> TCacheContents::MissingRowsOf(const TCacheContents& Other) const {
  return AllDifferences(Other, *this);
}

std::vector<std::string> TCacheContents::RowsNotIn(const TCacheContents& Other) const {
  return AllDifferences(*this, Other);
}

TCacheContents ReadCacheFile(const std::filesystem::path& File) {
  TCacheContents Contents;
  std::error_code Error;
  // With an error code passed in, exists does not throw; a failing check answers false and ends as
  // "no file".
  if (!std::filesystem::exists(File, Error)) {
    Contents.Problem = "no file";
    return Contents;
  }
  sqlite3* Database = nullptr;
  if (sqlite3_open_v2(PathUTF8(File).c_str(), &Database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    Contents.Problem = std::string("cannot open: ") + (Database ? sqlite3_errmsg(Database) : "out of memory");
  } else {
    // Another connection may be writing at this moment (the stress run).
    sqlite3_busy_timeout(Database, 10000);
    Contents.Readable = ReadContents(Database, Contents);
  }
  // SQLite usually hands out a handle even when opening fails, so it is closed on both paths;
  // closing null does nothing.
  sqlite3_close(Database);
  return Contents;
}

// Helpers for suites that look into a disc cache file: discs made from lists, rows as texts.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cdda/KELO.CDDA.Classes.h"
#include "runtime/KELO.Runtime.SQLite.h"

using TRows = std::vector<std::vector<std::u16string>>;
using TTrackNames = std::vector<std::pair<std::u16string, std::u16string>>;  // artist, title

inline std::unique_ptr<TKELOCompactDisk> MakeDisc(std::u16string CDDB, std::u16string Artist, std::u16string Album,
                                                  std::u16string Year, const TTrackNames& Tracks) {
  auto Disc = std::make_unique<TKELOCompactDisk>();
  Disc->ID = {std::move(CDDB), u""};
  Disc->Artist = std::move(Artist);
  Disc->Album = std::move(Album);
  Disc->Year = std::move(Year);
  for (const auto& [TrackArtist, Title] : Tracks) Disc->Tracks.Add(TrackArtist, Title);
  return Disc;
}

// Every row of a query, the named columns as texts (NULL as empty text).
inline TRows Rows(TKELOSQLiteDatabase& Database, std::u16string_view SQL, std::initializer_list<const char*> Columns) {
  TRows Result;
  for (const auto Table = Database.Query(SQL); Table && !Table->Eof(); Table->Next()) {
    std::vector<std::u16string> Row;
    for (const char* Column : Columns) Row.push_back(Table->FieldAsText(Column));
    Result.push_back(std::move(Row));
  }
  return Result;
}

// Makes every insert of a track with that title fail with the message "no " and the title.
inline void InstallFailingTitle(TKELOSQLiteDatabase& Database, const std::u16string& Title) {
  Database.Execute(u"CREATE TRIGGER FailingTitle BEFORE INSERT ON TRACKS WHEN NEW.sTITLE = " +
                   TKELOSQLiteDatabase::QuotedStr(Title) + u" BEGIN SELECT RAISE(ABORT, " +
                   TKELOSQLiteDatabase::QuotedStr(u"no " + Title) + u"); END;");
}
